#!/usr/bin/python3
"""Seeds for fuzz_csv, one file each: two bytes of settings (see fuzz_csv.cpp), then the file.

    /usr/bin/python3 bench/fuzz-csv/make_seeds.py FOLDER
"""
import os
import sys

COMMA, TAB, SEMICOLON, SPACE, BAR, BARS = range(6)
QUOTE, APOSTROPHE, NONE = 0, 2, 3
UTF8, GBK, UTF16LE, UTF16BE, BIG5, LATIN1 = 0, 1, 2, 3, 4, 7


def settings(separator=COMMA, delimiter=QUOTE, codec=UTF8):
    return bytes([separator | delimiter << 3 | codec << 5])


def write_side(separator=COMMA, codec=UTF8, skip_empty=False, skip_first=False):
    return bytes([separator | codec << 3 | (0x40 if skip_empty else 0) | (0x80 if skip_first else 0)])


TABLE = "编号,姓名,金额\r\n00123,张三,1234.50\r\n110101199003071234,李四,-0.5\r\n"

SEEDS = {
    "plain.csv": settings() + write_side() + b"a,b,c\r\n1,2,3\r\n",
    "gbk.csv": settings(codec=GBK) + write_side(codec=UTF8) + TABLE.encode("gbk"),
    "gbk-under-utf8.csv": settings() + write_side(codec=GBK) + TABLE.encode("gbk"),
    "bom-utf8.csv": settings(codec=GBK) + write_side() + b"\xef\xbb\xbf" + TABLE.encode("utf-8"),
    "utf16le-bom.csv": settings() + write_side() + b"\xff\xfe" + TABLE.encode("utf-16-le"),
    "utf16be-bom.csv": settings() + write_side() + b"\xfe\xff" + TABLE.encode("utf-16-be"),
    "utf16le.csv": settings(codec=UTF16LE) + write_side(codec=GBK) + TABLE.encode("utf-16-le"),
    "utf16be.csv": settings(codec=UTF16BE) + write_side() + TABLE.encode("utf-16-be"),
    "big5.csv": settings(codec=BIG5) + write_side() + "名稱,數量\r\n蘋果,3\r\n".encode("big5"),
    "quoted-lines.csv": settings() + write_side(separator=TAB) + b'a,"line1\r\nline2",c\r\n"x\ny",2,3\n',
    "doubled-quotes.csv": settings() + write_side() + b'"say ""hi""",b\r\n"""",""\r\n"a""b"c,d\r\n',
    "bars.csv": settings(separator=BARS) + write_side(separator=SEMICOLON) + b"a||b||c\r\n1|2||3||\r\n||\r\n",
    "bar.csv": settings(separator=BAR, codec=GBK) + write_side() + "甲|乙\r\n丙|\r\n".encode("gbk"),
    "trailing.csv": settings() + write_side(skip_empty=True) + b"a,b,\r\n1,2,\r\n,,\r\n",
    "empty-lines.csv": settings() + write_side(skip_empty=True, skip_first=True) + b"\r\n\r\na,b\r\n\r\n1,2\r\n\n\n",
    "tabs-apostrophe.csv": settings(separator=TAB, delimiter=APOSTROPHE) + write_side() + b"'a\tb'\tc\n'it''s'\td\n",
    "no-delimiter.csv": settings(separator=SEMICOLON, delimiter=NONE) + write_side() + b'"a;b";c\r\nd;"e\r\n',
    "space-latin1.csv": settings(separator=SPACE, codec=LATIN1) + write_side() + b"caf\xe9 na\xefve\r\n",
    "cr-only.csv": settings() + write_side() + b"a,b\r1,2\r\"x\r\",y",
    "open-quote.csv": settings() + write_side() + b'a,"never closed\r\nb,c\r\n',
    "nan-texts.csv": settings() + write_side() + b"key,value\r\nnan,inf\r\n-0012,1E5\r\n",
}

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
