// The TLS port's key and certificate, made afresh at every start for 127.0.0.1: a stand-in on
// loopback has no name that an authority would sign, and nothing is kept on disk.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace seo::service {

struct Credentials {
    struct FreeKey {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    struct FreeCertificate {
        void operator()(X509* certificate) const { X509_free(certificate); }
    };
    std::unique_ptr<EVP_PKEY, FreeKey> key;
    std::unique_ptr<X509, FreeCertificate> certificate;
};

// A P-256 key and a self-signed certificate naming 127.0.0.1 (subject and alternative
// name), valid from a minute ago for a year. Both empty, and `error` set, when OpenSSL fails.
Credentials MakeSelfSignedCredentials(std::string& error);

}  // namespace seo::service
