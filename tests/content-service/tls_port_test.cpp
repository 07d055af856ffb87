// The site over TLS, where the default build's forum link points: the same pages as the plain
// port, under a certificate the service makes for 127.0.0.1 at start.
#include "raw_http.h"
#include "support/service_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace seo::service_test {
namespace {

// Releases the certificate reference that SSL_get1_peer_certificate hands over, once TlsResult is
// destroyed.
struct FreeCertificate {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, FreeCertificate>;

// handshake tells a failed connection or handshake apart from a reply that is merely empty.
// certificate stays null when the peer sent none.
struct TlsResult {
    bool handshake = false;
    Certificate certificate;
    Reply reply;
};

// Connects to 127.0.0.1:port, shakes hands without judging the peer (the test judges its
// certificate itself), sends the request and reads until the peer closes.
TlsResult TlsExchange(int port, const std::string& request) {
    TlsResult result;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return result;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = context ? SSL_new(context) : nullptr;
    // Each step runs only if the previous one succeeded. A failed connect or handshake leaves
    // handshake false but still reaches the frees below.
    if (ssl && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SSL_set_fd(ssl, fd) == 1 &&
        SSL_connect(ssl) == 1) {
        result.handshake = true;
        result.certificate.reset(SSL_get1_peer_certificate(ssl));
        // The whole request must go out in one SSL_write. A short write skips reading and leaves
        // reply unparsed, with received false.
        if (SSL_write(ssl, request.data(), static_cast<int>(request.size())) == static_cast<int>(request.size())) {
            std::string raw;
            char buffer[4096];
            // Reads until SSL_read returns zero or less, meaning the server closed or TLS failed;
            // the request's Connection: close makes the server close.
            for (int got; (got = SSL_read(ssl, buffer, sizeof buffer)) > 0;) {
                raw.append(buffer, static_cast<std::size_t>(got));
            }
            result.reply = ParseReply(raw);
        }
        SSL_shutdown(ssl);
    }
    // SSL_free and SSL_CTX_free accept null, so this cleanup runs on every path through the
    // function.
    SSL_free(ssl);
    SSL_CTX_free(context);
    ::close(fd);
    return result;
}

TEST(TlsPort, ServesTheSamePagesAsThePlainPort) {
    ServiceProcess service;
    ASSERT_GT(service.Port(), 0);
    ASSERT_GT(service.TlsPort(), 0);
    // The TLS listener must be a separate port from the plain one.
    EXPECT_NE(service.TlsPort(), service.Port());
    for (const char* path : {"/forum-78-1.html", "/gg/you.html", "/no-such-page"}) {
        SCOPED_TRACE(path);
        const TlsResult tls = TlsExchange(service.TlsPort(), GetRequest(path));
        ASSERT_TRUE(tls.handshake);
        // The plain port's reply is the reference, so the test compares the two replies instead of
        // checking fixed content.
        const Reply plain = Exchange(service.Port(), GetRequest(path));
        EXPECT_TRUE(tls.reply.complete);
        EXPECT_EQ(tls.reply.status, plain.status);
        EXPECT_EQ(tls.reply.body, plain.body);
    }
}

TEST(TlsPort, PlainHttpOnTheTlsPortGetsNoPage) {
    ServiceProcess service;
    ASSERT_GT(service.TlsPort(), 0);
    // Plain HTTP sent to the TLS listener must not yield a parseable status line; a closed
    // connection or TLS bytes both leave received false.
    EXPECT_FALSE(Exchange(service.TlsPort(), GetRequest("/forum-78-1.html")).received);
}

TEST(TlsPort, CertificateNamesLoopbackSignsItselfAndIsFreshEachStart) {
    // Two services are started one after the other. Their certificates' serial numbers must
    // differ, which shows a certificate is made at each start.
    std::string serials[2];
    for (std::string& serial : serials) {
        ServiceProcess service;
        ASSERT_GT(service.TlsPort(), 0);
        const TlsResult tls = TlsExchange(service.TlsPort(), GetRequest("/"));
        ASSERT_TRUE(tls.handshake);
        X509* certificate = tls.certificate.get();
        ASSERT_NE(certificate, nullptr);
        EXPECT_EQ(X509_check_ip_asc(certificate, "127.0.0.1", 0), 1);
        EXPECT_EQ(X509_check_issued(certificate, certificate), X509_V_OK);
        EXPECT_EQ(X509_verify(certificate, X509_get0_pubkey(certificate)), 1);
        // notBefore has passed and notAfter lies ahead, so the certificate is valid at test time.
        EXPECT_LT(X509_cmp_current_time(X509_get0_notBefore(certificate)), 0);
        EXPECT_GT(X509_cmp_current_time(X509_get0_notAfter(certificate)), 0);
        EXPECT_EQ(X509_check_purpose(certificate, X509_PURPOSE_SSL_SERVER, 0), 1);
        // The serial is copied out as hex text so the two runs can be compared after each
        // certificate is freed.
        BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr);
        char* hex = BN_bn2hex(number);
        serial = hex;
        OPENSSL_free(hex);
        BN_free(number);
    }
    EXPECT_NE(serials[0], serials[1]);
}

}  // namespace
}  // namespace seo::service_test
