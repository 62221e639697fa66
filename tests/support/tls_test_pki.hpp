// Certificates made at test time: a private authority and the server certificates it issues.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace quorvane::testing {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};

struct TestCertificate {
  std::unique_ptr<EVP_PKEY, KeyFree> key;
  std::unique_ptr<X509, CertificateFree> certificate;
};

TestCertificate make_test_authority(const std::string& common_name);

struct ServerCertificateOptions {
  std::string subject_alt_name = "IP:127.0.0.1";  // empty: none, so clients check the common name
  long valid_from_seconds = -3600;                // relative to now
  long valid_until_seconds = 86400;
  std::string common_name = "quorvane test server";
};

TestCertificate issue_server_certificate(const TestCertificate& authority,
                                         const ServerCertificateOptions& options = {});

// Writes the certificate as PEM, for the client's CA file.
void write_certificate_pem(const TestCertificate& certificate, const std::string& path);

}  // namespace quorvane::testing
