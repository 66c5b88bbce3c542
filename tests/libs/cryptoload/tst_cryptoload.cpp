// CryptoLoad: our libraries' libcrypto functions, each passing its call on to libcrypto, which is opened at the first
// call. A process linked to the program's libraries starts without libcrypto; each function then gives what
// libcrypto gives (known answers of the standards' own examples), so each call reaches its own function with its
// arguments in their places.
#include "officeformula.h"
#include "sheetdoc_list.h"

#include <QFile>
#include <QtTest>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {

// Whether a library whose file name starts with `name` is mapped into this process.
bool mapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(QByteArray("/") + name);
}

QByteArray bytes(const char *hex) { return QByteArray::fromHex(hex); }
const unsigned char *data(const QByteArray &array) { return reinterpret_cast<const unsigned char *>(array.constData()); }

// One pass of `cipher` over `input` without padding (encrypting or decrypting); empty when a step fails.
QByteArray runCipher(const EVP_CIPHER *cipher, const QByteArray &key, const QByteArray &iv, const QByteArray &input,
                     bool encrypt)
{
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    if (!context)
        return {};
    QByteArray output(input.size() + 32, '\0');
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0, last = 0;
    const bool ok = EVP_CipherInit_ex(context, cipher, nullptr, data(key), iv.isEmpty() ? nullptr : data(iv),
                                      encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_set_padding(context, 0) == 1
        && EVP_CipherUpdate(context, out, &written, data(input), input.size()) == 1
        && EVP_CipherFinal_ex(context, out + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok ? output.left(written + last) : QByteArray();
}

} // namespace

class TestCryptoLoad : public QObject
{
    Q_OBJECT

private slots:
    void startsWithoutLibcrypto();
    void digests_data();
    void digests();
    void hmac();
    void ciphers_data();
    void ciphers();
    void compareAndRandom();
};

// First: nothing has called a libcrypto function yet. The libraries that decrypt and encrypt workbooks are there
// from the start (a function of each is taken, so the linker keeps them).
void TestCryptoLoad::startsWithoutLibcrypto()
{
    const void *volatile used[] = {reinterpret_cast<const void *>(&Office::isValidFormula),
                                   reinterpret_cast<const void *>(&SheetDocList::listSheets)};
    QVERIFY(used[0] && used[1]);
    QVERIFY(mapped("libOffice.so"));
    QVERIFY(mapped("libSheetDoc.so"));
    QVERIFY(!mapped("libcrypto.so"));
    QVERIFY(EVP_sha1());
    QVERIFY(mapped("libcrypto.so"));
}

void TestCryptoLoad::digests_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("digest");
    // Each of "abc".
    QTest::newRow("md5") << 0 << 16 << bytes("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("sha1") << 1 << 20 << bytes("a9993e364706816aba3e25717850c26c9cd0d89d");
    QTest::newRow("sha256") << 2 << 32 << bytes("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QTest::newRow("sha384") << 3 << 48
                            << bytes("cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc23"
                                     "58baeca134c825a7");
    QTest::newRow("sha512") << 4 << 64
                            << bytes("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a8"
                                     "36ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
}

void TestCryptoLoad::digests()
{
    QFETCH(int, which);
    QFETCH(int, size);
    QFETCH(QByteArray, digest);
    const EVP_MD *const mds[] = {EVP_md5(), EVP_sha1(), EVP_sha256(), EVP_sha384(), EVP_sha512()};
    const EVP_MD *md = mds[which];
    QCOMPARE(EVP_MD_get_size(md), size);
    unsigned char out[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    QCOMPARE(EVP_Digest("abc", 3, out, &length, md, nullptr), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), int(length)), digest);
}

void TestCryptoLoad::hmac()
{
    // RFC 4231, test case 2.
    const QByteArray text("what do ya want for nothing?");
    unsigned char out[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    QVERIFY(HMAC(EVP_sha256(), "Jefe", 4, data(text), size_t(text.size()), out, &length));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), int(length)),
             bytes("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
}

void TestCryptoLoad::ciphers_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("ivLength");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("encrypted");
    // FIPS-197, appendix C.
    const QByteArray plain = bytes("00112233445566778899aabbccddeeff");
    QTest::newRow("aes-128-ecb") << 0 << 0 << bytes("000102030405060708090a0b0c0d0e0f") << QByteArray() << plain
                                 << bytes("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("aes-192-ecb") << 1 << 0 << bytes("000102030405060708090a0b0c0d0e0f1011121314151617")
                                 << QByteArray() << plain << bytes("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("aes-256-ecb") << 2 << 0
                                 << bytes("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
                                 << QByteArray() << plain << bytes("8ea2b7ca516745bfeafc49904b496089");
    // NIST SP 800-38A, F.2: the first block.
    const QByteArray iv = bytes("000102030405060708090a0b0c0d0e0f");
    const QByteArray block = bytes("6bc1bee22e409f96e93d7e117393172a");
    QTest::newRow("aes-128-cbc") << 3 << 16 << bytes("2b7e151628aed2a6abf7158809cf4f3c") << iv << block
                                 << bytes("7649abac8119b246cee98e9b12e9197d");
    QTest::newRow("aes-192-cbc") << 4 << 16 << bytes("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b") << iv
                                 << block << bytes("4f021db243bc633d7178183a9fa071e8");
    QTest::newRow("aes-256-cbc") << 5 << 16
                                 << bytes("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4") << iv
                                 << block << bytes("f58c4c04d6e5f1ba779eabfb5f7bfbd6");
}

// Both ways, one block without padding (with padding, a whole block of it would follow).
void TestCryptoLoad::ciphers()
{
    QFETCH(int, which);
    QFETCH(int, ivLength);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, encrypted);
    const EVP_CIPHER *const ciphers[] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb(),
                                         EVP_aes_128_cbc(), EVP_aes_192_cbc(), EVP_aes_256_cbc()};
    const EVP_CIPHER *cipher = ciphers[which];
    QCOMPARE(EVP_CIPHER_get_iv_length(cipher), ivLength);
    QCOMPARE(runCipher(cipher, key, iv, plain, true), encrypted);
    QCOMPARE(runCipher(cipher, key, iv, encrypted, false), plain);
}

void TestCryptoLoad::compareAndRandom()
{
    const QByteArray a = bytes("00112233445566778899"), b = bytes("00112233445566778898");
    QCOMPARE(CRYPTO_memcmp(a.constData(), a.constData(), size_t(a.size())), 0);
    QVERIFY(CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) != 0);
    // Only the first 9 bytes are compared: equal.
    QCOMPARE(CRYPTO_memcmp(a.constData(), b.constData(), 9), 0);
    QByteArray first(32, '\0'), second(32, '\0');
    QCOMPARE(RAND_bytes(reinterpret_cast<unsigned char *>(first.data()), first.size()), 1);
    QCOMPARE(RAND_bytes(reinterpret_cast<unsigned char *>(second.data()), second.size()), 1);
    QVERIFY(first != QByteArray(32, '\0'));
    QVERIFY(first != second);
}

QTEST_GUILESS_MAIN(TestCryptoLoad)
#include "tst_cryptoload.moc"
