#!/bin/sh
# Seeds for fuzz_xls: the small test fixtures, as files (prefix byte 0) and as bare workbook streams (prefix 1),
# and a workbook encrypted with the open password "abc" in the three RC4 forms (prefix 2).
set -e
out=${1:?usage: make_seeds.sh FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
data="$here/../../tests/data/xls"
work=$(mktemp -d)
mkdir -p "$out"
/usr/bin/python3 "$data/make_xlwt.py" "$work"
/usr/bin/python3 "$data/make_crafted.py" "$work"
passwords="$here/../../tests/data/passwords/xls_fixtures.py"
/usr/bin/python3 "$passwords" plain "$work/password-plain.xls"
for form in cryptoapi cryptoapi40 rc4; do
    /usr/bin/python3 "$passwords" protect "$work/password-plain.xls" "$out/encrypted-$form.raw" abc m1 $form
    printf '\002' | cat - "$out/encrypted-$form.raw" > "$out/encrypted-$form.file"
    rm "$out/encrypted-$form.raw"
done
/usr/bin/python3 - "$work" "$out" <<'PY'
import os, sys
from xlrd import compdoc
work, out = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(work)):
    data = open(os.path.join(work, name), "rb").read()
    if len(data) > 200000:
        continue
    open(os.path.join(out, name + ".file"), "wb").write(b"\0" + data)
    try:
        stream = compdoc.CompDoc(data, logfile=open(os.devnull, "w")).get_named_stream("Workbook")
    except Exception:
        stream = None
    if stream:
        open(os.path.join(out, name + ".stream"), "wb").write(b"\1" + stream)
PY
rm -rf "$work"
