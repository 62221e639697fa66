/*
 * Builds X.509 material for tests with OpenSSL: a self-signed authority, server certificates
 * signed by it, each with a fresh P-256 key, and a PEM writer. new_certificate fills in the shared
 * fields, and the two public builders add the issuer, the extensions and the signature. Every
 * failure throws runtime_error.
 */
#include "support/tls_test_pki.hpp"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace quorvane::testing {

namespace {

std::unique_ptr<EVP_PKEY, KeyFree> make_key() {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
  if (!key) throw std::runtime_error("test key generation failed");
  return key;
}

void add_extension(X509* certificate, X509V3_CTX& context, int nid, const char* value) {
  X509_EXTENSION* extension = X509V3_EXT_nconf_nid(nullptr, &context, nid, value);
  if (!extension) throw std::runtime_error(std::string("bad test certificate extension: ") + value);
  X509_add_ext(certificate, extension, -1);
  // X509_add_ext stores its own copy, so the extension built here is freed after it is added.
  X509_EXTENSION_free(extension);
}

std::unique_ptr<X509, CertificateFree> new_certificate(EVP_PKEY* key, const std::string& common_name,
                                                       long valid_from_seconds, long valid_until_seconds) {
  // The shared counter gives each certificate made in the process its own serial, starting at 1.
  static std::atomic<long> serial{1};
  std::unique_ptr<X509, CertificateFree> certificate(X509_new());
  X509* c = certificate.get();
  // The version field is zero-based: 2 means X.509 v3, the version that carries extensions.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial++);
  // Offsets are in seconds from now: the authority runs from an hour ago to a day ahead.
  X509_gmtime_adj(X509_getm_notBefore(c), valid_from_seconds);
  X509_gmtime_adj(X509_getm_notAfter(c), valid_until_seconds);
  X509_set_pubkey(c, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0);
  return certificate;
}

}  // namespace

TestCertificate make_test_authority(const std::string& common_name) {
  TestCertificate authority;
  authority.key = make_key();
  authority.certificate = new_certificate(authority.key.get(), common_name, -3600, 86400);
  X509* c = authority.certificate.get();
  // Self-signed: the issuer equals the subject, and the context names this certificate as both
  // issuer and subject.
  X509_set_issuer_name(c, X509_get_subject_name(c));
  X509V3_CTX context;
  X509V3_set_ctx(&context, c, c, nullptr, nullptr, 0);
  add_extension(c, context, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(c, context, NID_key_usage, "critical,keyCertSign,cRLSign");
  // Server certificates' keyid:always authority key identifier is taken from this subject key
  // identifier.
  add_extension(c, context, NID_subject_key_identifier, "hash");
  if (X509_sign(c, authority.key.get(), EVP_sha256()) == 0) throw std::runtime_error("test signing failed");
  return authority;
}

TestCertificate issue_server_certificate(const TestCertificate& authority,
                                         const ServerCertificateOptions& options) {
  TestCertificate server;
  server.key = make_key();
  server.certificate = new_certificate(server.key.get(), options.common_name, options.valid_from_seconds,
                                       options.valid_until_seconds);
  X509* c = server.certificate.get();
  X509_set_issuer_name(c, X509_get_subject_name(authority.certificate.get()));
  X509V3_CTX context;
  // With the authority as issuer, keyid:always can read the authority's subject key identifier;
  // without one, add_extension throws.
  X509V3_set_ctx(&context, authority.certificate.get(), c, nullptr, nullptr, 0);
  add_extension(c, context, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(c, context, NID_key_usage, "critical,digitalSignature");
  add_extension(c, context, NID_ext_key_usage, "serverAuth");
  // An empty subject_alt_name leaves the certificate with its common name only.
  if (!options.subject_alt_name.empty()) {
    add_extension(c, context, NID_subject_alt_name, options.subject_alt_name.c_str());
  }
  add_extension(c, context, NID_authority_key_identifier, "keyid:always");
  if (X509_sign(c, authority.key.get(), EVP_sha256()) == 0) throw std::runtime_error("test signing failed");
  return server;
}

void write_certificate_pem(const TestCertificate& certificate, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  const int written = PEM_write_X509(file, certificate.certificate.get());
  // The file is closed before the result is checked, so a failed write does not leave it open.
  std::fclose(file);
  if (written != 1) throw std::runtime_error("cannot write " + path);
}

}  // namespace quorvane::testing
