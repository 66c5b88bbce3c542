# Excel 97-2003 workbooks with passwords, made and checked independently of Tabulon's code: xlwt writes the
# workbooks, python3-cryptography's RC4 encrypts their workbook streams as the Office encryption documents
# describe (RC4 CryptoAPI and the 40-bit RC4 of Office 97), python3-msoffcrypto-tool decrypts what anybody wrote
# and xlrd reads the cells.
#
#   plain OUT                               three sheets: text IDs, numbers, a boolean, a formula with its result
#   protect IN OUT OPEN MODIFY FORM         IN with the open password OPEN (none when empty; FORM "cryptoapi",
#                                           "cryptoapi40" or "rc4") and the modify password MODIFY (none when
#                                           empty); the result is checked by msoffcrypto and xlrd before it is kept
#   describe FILE [PASSWORD]                exit 3 when msoffcrypto refuses the password; else one JSON line: cells
#                                           of every sheet, the FILESHARING hash, whether it was encrypted, streams
#   hash PASSWORD                           the 16-bit modify password hash, as the documents give it
#   hostile IN OUT KIND                     IN (encrypted with RC4 CryptoAPI) with its FILEPASS made hostile:
#                                           "headersize" absurd, "saltsize" absurd, "hashsize" 16 (MD5's, not
#                                           SHA-1's), "xor" (XOR obfuscation), "version" unknown, "cut" (the
#                                           workbook stream cut short after FILEPASS)
import hashlib
import io
import json
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from password_fixtures import compound  # noqa: E402

BOF, EOF, FILEPASS, FILESHARING, BOUNDSHEET = 0x0809, 0x000A, 0x002F, 0x005B, 0x0085
CLEAR = {0x0809, 0x002F, 0x0194, 0x0195, 0x00E1, 0x0196, 0x0138}


def plain(out):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    data = book.add_sheet("数据")
    data.write(0, 0, "00123")
    data.write(0, 1, "110101199003077777")
    data.write(0, 2, 3.5)
    data.write(0, 3, True)
    data.write(0, 4, xlwt.Formula("C1*2"))
    for row in range(1, 150):
        data.write(row, 0, "行%d" % row)
        data.write(row, 1, row * 1.25)
    second = book.add_sheet("Second")
    second.write(0, 0, "第二页")
    second.write(1, 1, -7)
    third = book.add_sheet("Third")
    third.write(2, 2, "last")
    book.save(out)
    # The formula holds the result a suite stores (xlwt stores none), as in the files users protect.
    import olefile
    stream = bytearray(workbook_stream(open(out, "rb").read())[0])
    for at, kind, size in records(stream):
        if kind == 0x0006:
            struct.pack_into("<d", stream, at + 10, 7.0)
    ole = olefile.OleFileIO(out, write_mode=True)
    ole.write_stream("Workbook", bytes(stream))
    ole.close()


def records(stream):
    at = 0
    while at + 4 <= len(stream):
        kind, size = struct.unpack_from("<HH", stream, at)
        yield at, kind, size
        at += 4 + size


def record(kind, data):
    return struct.pack("<HH", kind, len(data)) + data


def rc4(key, data):
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms
    return Cipher(algorithms.ARC4(key), mode=None).encryptor().update(data)


def hash16(password):
    """The password verifier of the binary formats: rotate left within 15 bits, XOR each character, from the
    last character to the first; then the length and 0xCE4B."""
    verifier = 0
    for char in reversed(password.encode("latin-1")):
        verifier = ((verifier >> 14) & 1) | ((verifier << 1) & 0x7FFF)
        verifier ^= char
    verifier = ((verifier >> 14) & 1) | ((verifier << 1) & 0x7FFF)
    return verifier ^ len(password) ^ 0xCE4B


def filepass(password, form):
    """FILEPASS's data and the key of a block."""
    salt, verifier = os.urandom(16), os.urandom(16)
    utf16 = password.encode("utf-16-le")
    if form == "rc4":
        first = hashlib.md5(utf16).digest()[:5]
        truncated = hashlib.md5((first + salt) * 16).digest()[:5]

        def key(block):
            return hashlib.md5(truncated + struct.pack("<I", block)).digest()
        sealed = rc4(key(0), verifier + hashlib.md5(verifier).digest())
        return struct.pack("<HHH", 1, 1, 1) + salt + sealed, key
    bits = 40 if form == "cryptoapi40" else 128
    h0 = hashlib.sha1(salt + utf16).digest()

    def key(block):
        digest = hashlib.sha1(h0 + struct.pack("<I", block)).digest()[:bits // 8]
        return digest + b"\0" * 11 if bits == 40 else digest
    sealed = rc4(key(0), verifier + hashlib.sha1(verifier).digest())
    provider = "Microsoft Base Cryptographic Provider v1.0\0".encode("utf-16-le")
    header = struct.pack("<8I", 0x04, 0, 0x6801, 0x8004, bits, 1, 0, 0) + provider
    data = struct.pack("<HHHII", 1, 2, 2, 0x04, len(header)) + header
    data += struct.pack("<I", 16) + salt + sealed[:16] + struct.pack("<I", 20) + sealed[16:]
    return data, key


def protect(src, out, open_password, modify_password, form):
    import olefile
    stream = olefile.OleFileIO(src).openstream("Workbook").read()
    # Whole records only: a writer may pad its stream with a few bytes that are none.
    end = 0
    for at, kind, size in records(stream):
        end = at + 4 + size
    stream = stream[:min(end, len(stream))]
    first = list(records(stream))[0]
    assert first[1] == BOF
    head_end = 4 + first[2]
    inserted = b""
    key = None
    if open_password:
        data, key = filepass(open_password, form)
        inserted += record(FILEPASS, data)
    if modify_password:
        name = "Tester".encode("latin-1")
        inserted += record(FILESHARING, struct.pack("<HHHB", 0, hash16(modify_password), len(name), 0) + name)
    stream = bytearray(stream[:head_end] + inserted + stream[head_end:])
    # The sheets' positions count what was inserted.
    for at, kind, size in records(stream):
        if kind == EOF:
            break
        if kind == BOUNDSHEET:
            position = struct.unpack_from("<I", stream, at + 4)[0]
            struct.pack_into("<I", stream, at + 4, position + len(inserted))
    if key:
        blocks = {}

        def key_byte(position):
            block = position // 1024
            if block not in blocks:
                blocks[block] = rc4(key(block), b"\0" * 1024)
            return blocks[block][position % 1024]
        for at, kind, size in list(records(stream)):
            start = at + 4
            if kind in CLEAR:
                continue
            if kind == BOUNDSHEET:
                start += 4
            for position in range(start, at + 4 + size):
                stream[position] ^= key_byte(position)
    # The compound writer wants 4096 bytes at least: empty records after the last EOF make up the rest.
    stream = bytes(stream) + b"\0" * (max(0, 4096 - len(stream)) // 4 * 4 + 4)
    data = compound([("Workbook", stream)])
    # What msoffcrypto and xlrd make of it, before anybody relies on it.
    cells = read_cells(decrypted(data, open_password) if open_password else data)
    assert cells == read_cells(open(src, "rb").read()), "the protected copy reads differently"
    if open_password:
        try:
            decrypted(data, open_password + "x")
            raise AssertionError("msoffcrypto took a wrong password")
        except WrongPassword:
            pass
    open(out, "wb").write(data)


class WrongPassword(Exception):
    pass


def decrypted(data, password):
    import msoffcrypto
    office = msoffcrypto.OfficeFile(io.BytesIO(data))
    try:
        try:
            office.load_key(password=password, verify_password=True)
        except TypeError:  # versions whose xls reader always verifies, without the keyword
            office.load_key(password=password)
        out = io.BytesIO()
        office.decrypt(out)
    except Exception as error:
        raise WrongPassword(str(error))
    return out.getvalue()


def read_cells(data):
    import xlrd
    book = xlrd.open_workbook(file_contents=data)
    return {sheet.name: [[[cell.ctype, cell.value] for cell in sheet.row(r)] for r in range(sheet.nrows)]
            for sheet in book.sheets()}


def workbook_stream(data):
    import olefile
    ole = olefile.OleFileIO(io.BytesIO(data))
    return ole.openstream("Workbook").read(), sorted("/".join(entry) for entry in ole.listdir())


def describe(path, password=""):
    raw = open(path, "rb").read()
    stream, streams = workbook_stream(raw)
    encrypted = any(kind == FILEPASS for _, kind, _ in records(stream))
    data = raw
    if encrypted:
        try:
            data = decrypted(raw, password)
        except WrongPassword:
            sys.exit(3)
        stream = workbook_stream(data)[0]
    sharing = None
    for at, kind, size in records(stream):
        if kind == EOF:
            break
        if kind == FILESHARING:
            sharing = struct.unpack_from("<H", stream, at + 6)[0]
    print(json.dumps({"encrypted": encrypted, "cells": read_cells(data), "fileSharing": sharing,
                      "streams": streams}, ensure_ascii=False))


def hostile(src, out, kind):
    import olefile
    data = bytearray(open(src, "rb").read())
    stream = bytearray(workbook_stream(bytes(data))[0])
    at = next(at for at, record_kind, _ in records(stream) if record_kind == FILEPASS) + 4
    if kind == "headersize":
        struct.pack_into("<I", stream, at + 10, 0xFFFFFFF0)
    elif kind == "saltsize":
        header_size = struct.unpack_from("<I", stream, at + 10)[0]
        struct.pack_into("<I", stream, at + 14 + header_size, 0x7FFFFFFF)
    elif kind == "hashsize":
        header_size = struct.unpack_from("<I", stream, at + 10)[0]
        struct.pack_into("<I", stream, at + 14 + header_size + 36, 16)
    elif kind == "xor":
        struct.pack_into("<H", stream, at, 0)
    elif kind == "version":
        struct.pack_into("<H", stream, at + 2, 9)
    elif kind == "cut":
        size = struct.unpack_from("<H", stream, at - 2)[0]
        stream = stream[:at + size + 40] + b"\0" * (len(stream) - at - size - 40)
        struct.pack_into("<HH", stream, at + size, 0x0085, 0xFFFF)  # a record running past the end
    ole = olefile.OleFileIO(io.BytesIO(bytes(data)), write_mode=True)
    ole.write_stream("Workbook", bytes(stream))
    ole.fp.seek(0)
    open(out, "wb").write(ole.fp.read())


def hash_command(password):
    print(hash16(password))


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {"plain": plain, "protect": protect, "describe": describe, "hash": hash_command, "hostile": hostile}[command](*args)
