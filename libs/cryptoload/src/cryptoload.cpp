// The libcrypto functions our libraries call. Each passes its call on to the function of the same name in libcrypto,
// which the first call opens (once per process; any thread may make it). The declarations come from OpenSSL's own
// headers, so a definition here that differs from them does not compile; the names looked up are the functions'
// own names, spelled once.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void *cryptoLibrary()
{
    static void *const library = [] {
        void *opened = dlopen(TABULON_CRYPTO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!opened) {
            // The program cannot go on without it, as it could not start without it when linked to it.
            std::fprintf(stderr, "cannot open %s: %s\n", TABULON_CRYPTO_LIBRARY, dlerror());
            std::abort();
        }
        return opened;
    }();
    return library;
}

template<typename Function>
Function *resolve(const char *name)
{
    void *found = dlsym(cryptoLibrary(), name);
    if (!found) {
        std::fprintf(stderr, "%s has no %s\n", TABULON_CRYPTO_LIBRARY, name);
        std::abort();
    }
    return reinterpret_cast<Function *>(found);
}

} // namespace

// The body of a function below: looks the function up at its first call and passes the arguments on.
#define CRYPTO_PASS_ON(name, ...)                                                                                  \
    static decltype(name) *const real = resolve<decltype(name)>(#name);                                            \
    return real(__VA_ARGS__);

extern "C" {

int CRYPTO_memcmp(const void *in_a, const void *in_b, size_t len)
{
    CRYPTO_PASS_ON(CRYPTO_memcmp, in_a, in_b, len)
}

int EVP_Digest(const void *data, size_t count, unsigned char *md, unsigned int *size, const EVP_MD *type,
               ENGINE *impl)
{
    CRYPTO_PASS_ON(EVP_Digest, data, count, md, size, type, impl)
}

int EVP_MD_get_size(const EVP_MD *md)
{
    CRYPTO_PASS_ON(EVP_MD_get_size, md)
}

unsigned char *HMAC(const EVP_MD *evp_md, const void *key, int key_len, const unsigned char *data, size_t data_len,
                    unsigned char *md, unsigned int *md_len)
{
    CRYPTO_PASS_ON(HMAC, evp_md, key, key_len, data, data_len, md, md_len)
}

int RAND_bytes(unsigned char *buf, int num)
{
    CRYPTO_PASS_ON(RAND_bytes, buf, num)
}

EVP_CIPHER_CTX *EVP_CIPHER_CTX_new(void)
{
    CRYPTO_PASS_ON(EVP_CIPHER_CTX_new)
}

void EVP_CIPHER_CTX_free(EVP_CIPHER_CTX *c)
{
    CRYPTO_PASS_ON(EVP_CIPHER_CTX_free, c)
}

int EVP_CIPHER_CTX_set_padding(EVP_CIPHER_CTX *c, int pad)
{
    CRYPTO_PASS_ON(EVP_CIPHER_CTX_set_padding, c, pad)
}

int EVP_CIPHER_get_iv_length(const EVP_CIPHER *cipher)
{
    CRYPTO_PASS_ON(EVP_CIPHER_get_iv_length, cipher)
}

int EVP_CipherInit_ex(EVP_CIPHER_CTX *ctx, const EVP_CIPHER *cipher, ENGINE *impl, const unsigned char *key,
                      const unsigned char *iv, int enc)
{
    CRYPTO_PASS_ON(EVP_CipherInit_ex, ctx, cipher, impl, key, iv, enc)
}

int EVP_CipherUpdate(EVP_CIPHER_CTX *ctx, unsigned char *out, int *outl, const unsigned char *in, int inl)
{
    CRYPTO_PASS_ON(EVP_CipherUpdate, ctx, out, outl, in, inl)
}

int EVP_CipherFinal_ex(EVP_CIPHER_CTX *ctx, unsigned char *outm, int *outl)
{
    CRYPTO_PASS_ON(EVP_CipherFinal_ex, ctx, outm, outl)
}

// The digests and ciphers take no arguments.
#define CRYPTO_PASS_ON_GETTER(type, name)                                                                          \
    const type *name(void)                                                                                         \
    {                                                                                                              \
        CRYPTO_PASS_ON(name)                                                                                       \
    }

CRYPTO_PASS_ON_GETTER(EVP_MD, EVP_md5)
CRYPTO_PASS_ON_GETTER(EVP_MD, EVP_sha1)
CRYPTO_PASS_ON_GETTER(EVP_MD, EVP_sha256)
CRYPTO_PASS_ON_GETTER(EVP_MD, EVP_sha384)
CRYPTO_PASS_ON_GETTER(EVP_MD, EVP_sha512)
CRYPTO_PASS_ON_GETTER(EVP_CIPHER, EVP_aes_128_ecb)
CRYPTO_PASS_ON_GETTER(EVP_CIPHER, EVP_aes_192_ecb)
CRYPTO_PASS_ON_GETTER(EVP_CIPHER, EVP_aes_256_ecb)
CRYPTO_PASS_ON_GETTER(EVP_CIPHER, EVP_aes_128_cbc)
CRYPTO_PASS_ON_GETTER(EVP_CIPHER, EVP_aes_192_cbc)
CRYPTO_PASS_ON_GETTER(EVP_CIPHER, EVP_aes_256_cbc)

} // extern "C"
