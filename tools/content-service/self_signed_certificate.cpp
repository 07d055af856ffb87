#include "self_signed_certificate.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace seo::service {
namespace {

constexpr long kOneYearSeconds = 365L * 24 * 60 * 60;
const unsigned char kLoopback[] = "127.0.0.1";

std::string LastOpenSslError(const char* step) {
    char text[256] = {};
    // ERR_get_error takes the earliest error left in this thread's queue.
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return std::string("cannot make the TLS certificate (") + step + "): " + text;
}

// Browsers reject a certificate whose serial repeats under the same issuer name, so each start
// takes a random one.
bool SetRandomSerial(X509* certificate) {
    BIGNUM* serial = BN_new();
    // 64 random bits, with no bit forced at either end.
    bool ok = serial && BN_rand(serial, 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate)) != nullptr;
    BN_free(serial);
    return ok;
}

bool AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is its own issuer and subject, as a self-signed one is, when its extensions
    // are built.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    const bool ok = extension && X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so this extension is freed on both paths.
    X509_EXTENSION_free(extension);
    return ok;
}

}  // namespace

Credentials MakeSelfSignedCredentials(std::string& error) {
    Credentials made;
    made.key.reset(EVP_EC_gen("P-256"));
    if (!made.key) {
        error = LastOpenSslError("key");
        return {};
    }
    made.certificate.reset(X509_new());
    X509* certificate = made.certificate.get();
    X509_NAME* name = certificate ? X509_get_subject_name(certificate) : nullptr;
    // The steps run in order and stop at the first failure. Version 2 is X.509 v3, which
    // extensions need. The start is set a minute back so a client whose clock is slightly behind
    // still accepts it, and the issuer is the subject's own name.
    const bool ok =
        certificate && X509_set_version(certificate, 2) == 1 && SetRandomSerial(certificate) &&
        X509_gmtime_adj(X509_getm_notBefore(certificate), -60) &&
        X509_gmtime_adj(X509_getm_notAfter(certificate), kOneYearSeconds) &&
        X509_set_pubkey(certificate, made.key.get()) == 1 &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, kLoopback, -1, -1, 0) == 1 &&
        X509_set_issuer_name(certificate, name) == 1 &&
        AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1") &&
        AddExtension(certificate, NID_basic_constraints, "critical,CA:FALSE") &&
        AddExtension(certificate, NID_ext_key_usage, "serverAuth") &&
        X509_sign(certificate, made.key.get(), EVP_sha256()) > 0;
    if (!ok) {
        error = LastOpenSslError("certificate");
        return {};
    }
    return made;
}

}  // namespace seo::service
