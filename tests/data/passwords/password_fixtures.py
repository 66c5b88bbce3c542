# Workbooks with passwords, made and checked independently of Tabulon's code: openpyxl writes the workbooks,
# python3-cryptography encrypts them as the Office encryption documents describe (agile and standard), a small
# compound-file writer below wraps them, and python3-msoffcrypto-tool decrypts what anybody wrote.
#
#   plain OUT                         a small workbook (text IDs, numbers, a boolean, a second sheet)
#   xlsm IN OUT                       IN with a VBA part and the macro-enabled content type
#   agile IN OUT PASSWORD [HASH KEYBITS SPIN CIPHER CUT]
#   standard IN OUT PASSWORD
#   reservation IN OUT PASSWORD       IN with the legacy 16-bit modify password
#   describe FILE [PASSWORD]          exit 3 when msoffcrypto refuses the password; else one JSON line: cells,
#                                     fileSharing, content type of the workbook part, md5 of the VBA part, the
#                                     streams of an encrypted file
#   modifyhash FILE PASSWORD          exit 0 when fileSharing's SHA hash is the password's (recomputed here)
import base64
import hashlib
import io
import json
import os
import re
import struct
import sys
import zipfile

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def plain(out):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Data"
    sheet["A1"] = "00123"
    sheet["A2"] = "110101199003077777"
    sheet["B1"] = 3.5
    sheet["C1"] = True
    other = book.create_sheet("数据")
    other["A1"] = "第二页"
    book.save(out)


def xlsm(src, out):
    with zipfile.ZipFile(src) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    types = parts["[Content_Types].xml"].decode()
    types = types.replace("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                          "application/vnd.ms-excel.sheet.macroEnabled.main+xml")
    types = types.replace("<Default ", '<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/><Default ', 1)
    parts["[Content_Types].xml"] = types.encode()
    rels = parts["xl/_rels/workbook.xml.rels"].decode()
    rels = rels.replace("</Relationships>", '<Relationship Id="rIdVba" Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" Target="vbaProject.bin"/></Relationships>')
    parts["xl/_rels/workbook.xml.rels"] = rels.encode()
    parts["xl/vbaProject.bin"] = bytes(range(256)) * 8
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def compound(streams):
    """A version 3 compound file whose root holds the streams given; each at least 4096 bytes, so that no mini
    stream is needed."""
    SECTOR, END, FREE, FATSECT = 512, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    sectors, fat, starts = [], [], []
    for name, data in streams:
        assert len(data) >= 4096
        count = (len(data) + SECTOR - 1) // SECTOR
        starts.append(len(sectors))
        for i in range(count):
            sectors.append(data[i * SECTOR:(i + 1) * SECTOR].ljust(SECTOR, b"\0"))
            fat.append(len(sectors) if i < count - 1 else END)

    def entry(name, kind, start, size, right=FREE, child=FREE):
        encoded = name.encode("utf-16-le") + b"\0\0"
        return (encoded.ljust(64, b"\0") + struct.pack("<HBBIII", len(encoded), kind, 1, FREE, right, child)
                + b"\0" * 16 + b"\0" * 4 + b"\0" * 16 + struct.pack("<IQ", start, size))

    # The directory: the root, then the streams in the order of their names (shorter first), each the right
    # sibling of the one before.
    order = sorted(range(len(streams)), key=lambda i: (len(streams[i][0]), streams[i][0].upper()))
    directory = entry("Root Entry", 5, END, 0, child=1 + 0)
    for position, i in enumerate(order):
        right = 2 + position if position + 1 < len(order) else FREE
        directory += entry(streams[i][0], 2, starts[i], len(streams[i][1]), right=right)
    # entries follow `order`, so entry 1 is order[0]
    empty = b"\0" * 64 + struct.pack("<HBBIII", 0, 0, 0, FREE, FREE, FREE) + b"\0" * 48
    while len(directory) % SECTOR:
        directory += empty
    directory_start = len(sectors)
    for i in range(len(directory) // SECTOR):
        sectors.append(directory[i * SECTOR:(i + 1) * SECTOR])
        fat.append(len(sectors) if i < len(directory) // SECTOR - 1 else END)
    fat_count = 1
    while (len(sectors) + fat_count) * 4 > fat_count * SECTOR:
        fat_count += 1
    assert fat_count <= 109
    fat_start = len(sectors)
    fat += [FATSECT] * fat_count
    fat += [FREE] * (fat_count * SECTOR // 4 - len(fat))
    table = struct.pack("<%dI" % len(fat), *fat)
    for i in range(fat_count):
        sectors.append(table[i * SECTOR:(i + 1) * SECTOR])
    difat = [fat_start + i for i in range(fat_count)] + [FREE] * (109 - fat_count)
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIIII", 0, fat_count, directory_start, 0, 4096, END, 0, END, 0)
              + struct.pack("<109I", *difat))
    assert len(header) == 512
    return header + b"".join(sectors)


def aes_cbc(key, iv, data):
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(data) + encryptor.finalize()


def aes_ecb(key, data):
    encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    return encryptor.update(data) + encryptor.finalize()


def pad(data, block=16, fill=b"\0"):
    return data + fill * (-len(data) % block)


def agile(src, out, password, hash_name="SHA256", key_bits="128", spin="1000", cipher="AES", cut="0"):
    package = open(src, "rb").read()
    hash_fn = {"SHA1": hashlib.sha1, "SHA256": hashlib.sha256, "SHA384": hashlib.sha384,
               "SHA512": hashlib.sha512}.get(hash_name, hashlib.sha256)
    key_bytes, spin = int(key_bits) // 8, int(spin)
    key_salt, password_salt = os.urandom(16), os.urandom(16)
    secret = os.urandom(key_bytes)

    def fit(data, size):
        return data[:size] if len(data) >= size else data + b"\x36" * (size - len(data))

    h = hash_fn(password_salt + password.encode("utf-16-le")).digest()
    for i in range(min(spin, 100000)):  # a hostile spin count is only declared
        h = hash_fn(struct.pack("<I", i) + h).digest()

    def password_key(block):
        return fit(hash_fn(h + block).digest(), key_bytes)

    verifier = os.urandom(16)
    enc_input = aes_cbc(password_key(b"\xfe\xa7\xd2\x76\x3b\x4b\x9e\x79"), password_salt, verifier)
    enc_value = aes_cbc(password_key(b"\xd7\xaa\x0f\x6d\x30\x61\x34\x4e"), password_salt, pad(hash_fn(verifier).digest()))
    enc_key = aes_cbc(password_key(b"\x14\x6e\x0b\xe7\xab\xac\xd0\xd6"), password_salt, pad(secret))

    stream = struct.pack("<Q", len(package))
    for index in range(0, (len(package) + 4095) // 4096):
        iv = fit(hash_fn(key_salt + struct.pack("<I", index)).digest(), 16)
        stream += aes_cbc(secret, iv, pad(package[index * 4096:(index + 1) * 4096]))
    if int(cut):
        stream = stream[:len(stream) // 2 // 16 * 16]
    stream = stream + b"\0" * max(0, 4096 - len(stream))
    hmac_key = os.urandom(hash_fn().digest_size)
    import hmac
    hmac_value = hmac.new(hmac_key, stream, hash_fn).digest()
    iv_key = fit(hash_fn(key_salt + b"\x5f\xb2\xad\x01\x0c\xb9\xe1\xf6").digest(), 16)
    iv_value = fit(hash_fn(key_salt + b"\xa0\x67\x7f\x02\xb2\x2c\x84\x33").digest(), 16)
    b64 = lambda data: base64.b64encode(data).decode()
    size = hash_fn().digest_size
    common = ('blockSize="16" keyBits="%d" hashSize="%d" cipherAlgorithm="%s" cipherChaining="ChainingModeCBC" '
              'hashAlgorithm="%s"' % (key_bytes * 8, size, cipher, hash_name))
    xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
           '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" '
           'xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
           '<keyData saltSize="16" %s saltValue="%s"/>'
           '<dataIntegrity encryptedHmacKey="%s" encryptedHmacValue="%s"/>'
           '<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
           '<p:encryptedKey spinCount="%d" saltSize="16" %s saltValue="%s" encryptedVerifierHashInput="%s" '
           'encryptedVerifierHashValue="%s" encryptedKeyValue="%s"/></keyEncryptor></keyEncryptors></encryption>'
           % (common, b64(key_salt), b64(aes_cbc(secret, iv_key, pad(hmac_key))),
              b64(aes_cbc(secret, iv_value, pad(hmac_value))), spin, common, b64(password_salt), b64(enc_input),
              b64(enc_value), b64(enc_key)))
    info = struct.pack("<HHI", 4, 4, 0x40) + xml.encode()
    info += b" " * max(0, 4096 - len(info))  # white space after the root element keeps it out of the mini stream
    open(out, "wb").write(compound([("EncryptionInfo", info), ("EncryptedPackage", stream)]))


def standard(src, out, password):
    package = open(src, "rb").read()
    salt = os.urandom(16)
    h = hashlib.sha1(salt + password.encode("utf-16-le")).digest()
    for i in range(50000):
        h = hashlib.sha1(struct.pack("<I", i) + h).digest()
    final = hashlib.sha1(h + struct.pack("<I", 0)).digest()
    inner = bytes(a ^ b for a, b in zip(b"\x36" * 64, final.ljust(64, b"\0")))
    key = hashlib.sha1(inner).digest()[:16]
    verifier = os.urandom(16)
    csp = "Microsoft Enhanced RSA and AES Cryptographic Provider\0".encode("utf-16-le")
    header = struct.pack("<IIIIIIII", 0x24, 0, 0x660E, 0x8004, 128, 0x18, 0, 0) + csp
    info = struct.pack("<HHI", 4, 2, 0x24) + struct.pack("<I", len(header)) + header
    info += struct.pack("<I", 16) + salt + aes_ecb(key, verifier) + struct.pack("<I", 20)
    info += aes_ecb(key, pad(hashlib.sha1(verifier).digest(), 32))
    info += b"\0" * max(0, 4096 - len(info))
    stream = struct.pack("<Q", len(package)) + aes_ecb(key, pad(package))
    stream += b"\0" * max(0, 4096 - len(stream))
    open(out, "wb").write(compound([("EncryptionInfo", info), ("EncryptedPackage", stream)]))


def legacy_hash(password):
    value = 0
    for index, char in enumerate(password, 1):
        shifted = ord(char) << index
        value ^= (shifted & 0x7FFF) | (shifted >> 15)
    return value ^ len(password) ^ 0xCE4B


def reservation(src, out, password):
    with zipfile.ZipFile(src) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    xml = parts["xl/workbook.xml"].decode()
    xml = re.sub(r"(<workbook\b[^>]*>)", r'\1<fileSharing reservationPassword="%04X"/>' % legacy_hash(password), xml, 1)
    parts["xl/workbook.xml"] = xml.encode()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def opened(path, password):
    data = open(path, "rb").read()
    if not data.startswith(b"\xD0\xCF\x11\xE0"):
        return data
    import msoffcrypto
    office = msoffcrypto.OfficeFile(io.BytesIO(data))
    try:
        office.load_key(password=password, verify_password=True)
        out = io.BytesIO()
        office.decrypt(out, verify_integrity=True)
    except Exception:
        sys.exit(3)
    return out.getvalue()


def describe(path, password=""):
    import openpyxl
    raw = open(path, "rb").read()
    data = opened(path, password)
    book = openpyxl.load_workbook(io.BytesIO(data), keep_vba=True)
    cells = {sheet.title: [[c.value for c in row] for row in sheet.iter_rows()] for sheet in book.worksheets}
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        workbook = z.read("xl/workbook.xml").decode()
        types = z.read("[Content_Types].xml").decode()
        vba = hashlib.md5(z.read("xl/vbaProject.bin")).hexdigest() if "xl/vbaProject.bin" in z.namelist() else ""
    sharing = re.search(r"<(?:\w+:)?fileSharing\b([^>]*)/?>", workbook)
    attributes = dict(re.findall(r'(\w+)="([^"]*)"', sharing.group(1))) if sharing else {}
    main = re.search(r'PartName="/xl/workbook.xml" ContentType="([^"]+)"', types)
    streams = []
    if raw.startswith(b"\xD0\xCF\x11\xE0"):
        import olefile
        streams = sorted("/".join(entry) for entry in olefile.OleFileIO(io.BytesIO(raw)).listdir())
    print(json.dumps({"encrypted": raw.startswith(b"\xD0\xCF\x11\xE0"),
                      "cells": cells, "fileSharing": attributes, "type": main.group(1) if main else "",
                      "vba": vba, "streams": streams}, ensure_ascii=False, default=str))


def modifyhash(path, password):
    with zipfile.ZipFile(path) as z:
        workbook = z.read("xl/workbook.xml").decode()
    attributes = dict(re.findall(r'(\w+)="([^"]*)"', re.search(r"<(?:\w+:)?fileSharing\b([^>]*)/?>", workbook).group(1)))
    assert attributes["algorithmName"] == "SHA-512", attributes
    assert int(attributes["spinCount"]) == 100000, attributes
    salt = base64.b64decode(attributes["saltValue"])
    assert len(salt) == 16
    h = hashlib.sha512(salt + password.encode("utf-16-le")).digest()
    for i in range(int(attributes["spinCount"])):
        h = hashlib.sha512(h + struct.pack("<I", i)).digest()
    sys.exit(0 if base64.b64encode(h).decode() == attributes["hashValue"] else 4)


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {"plain": plain, "xlsm": xlsm, "agile": agile, "standard": standard, "reservation": reservation,
     "describe": describe, "modifyhash": modifyhash}[command](*args)
