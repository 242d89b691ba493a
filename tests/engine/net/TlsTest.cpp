// TLS verification: a server whose certificate no trusted authority signed is refused.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <thread>

#include "engine/net/Http.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// A self-signed certificate for 127.0.0.1, correct in every way but its issuer.
struct SelfSigned {
    // Both objects are owned here and freed by the destructor, so an identity has to outlive the
    // server that is built from its pointers.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();

    SelfSigned() {
        // X.509 counts versions from zero, so 2 means version 3, the one that allows extensions
        // such as the subject alternative name below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // The offsets are seconds from now: the certificate is valid from an hour ago until an
        // hour ahead, so its dates give no reason to refuse it.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Using the subject as the issuer too is what makes the certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* san =
            X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
        X509_add_ext(cert, san, -1);
        // X509_add_ext stores its own copy, so this one still has to be freed.
        X509_EXTENSION_free(san);
        // Signing comes last because the signature covers all the fields set above.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TEST(TlsTest, AnUntrustedCertificateIsRefused) {
    SelfSigned identity;
    ASSERT_NE(identity.key, nullptr);
    httplib::SSLServer server(identity.cert, identity.key);
    ASSERT_TRUE(server.is_valid());
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("should never be read", "text/plain");
    });
    server.set_keep_alive_max_count(1);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::yield();
    }

    VirtualClock clock;
    HttpClient client(clock);
    HttpResponse reply;
    int successes = 0;
    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(port) + "/hello";
    client.Send(
        request, [&](const HttpResponse&) { ++successes; },
        [&](const HttpResponse& r) { reply = r; });
    // The round limit ends the loop even if the request never finishes.
    for (int i = 0; i < 2000 && client.PendingCount() > 0; ++i) {
        client.WaitForActivity(10);
        client.Poll();
    }
    // The thread uses the local server by reference, so it is stopped and joined before either
    // goes out of scope. The checks that could return early stand before the thread starts, since
    // destroying a joinable thread terminates the program.
    server.stop();
    thread.join();
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(reply.error, HttpError::Tls) << HttpErrorName(reply.error) << ": " << reply.message;
    EXPECT_TRUE(reply.body.empty());
}

}  // namespace
}  // namespace engine
