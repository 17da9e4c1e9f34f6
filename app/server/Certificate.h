#pragma once
// The server's TLS identity: a certificate and its private key as PEM files, either given on the
// command line or made by the server for itself (self-signed) and kept in the data folder.

#include <string>
#include <vector>

namespace TrussTrainer::Server
{

struct CertificateFiles
{
    std::string certificate; // PEM: the certificate, optionally followed by its chain
    std::string key;         // PEM: the private key, not encrypted
};

// What a phone's warning page shows of a certificate, to tell it is this server's.
struct CertificateInfo
{
    std::string fingerprint; // SHA-256 of the certificate, "AB:CD:..."
    std::string expires;     // "YYYY-MM-DD", UTC
};

// The names a self-signed certificate is made for.
struct CertificateNames
{
    std::vector<std::string> ipAddresses; // textual IPv4 or IPv6 addresses
    std::vector<std::string> dnsNames;    // host names
};

// Reads both files and checks that the key belongs to the certificate. Throws
// std::runtime_error naming the file and what is wrong with it.
CertificateInfo InspectCertificate(const CertificateFiles& files);

// Makes a new key (ECDSA P-256) and a certificate signed by it, valid from an hour ago for
// `days` days for `names` (and always localhost, 127.0.0.1 and ::1), for server use only. Each
// file is written in full under a temporary name and then renamed; the key file's mode is 0600.
// Throws std::runtime_error when OpenSSL or a file fails.
void MakeSelfSignedCertificate(const CertificateFiles& files, const CertificateNames& names, int days);

// Days a self-signed certificate is made for: phones refuse longer lives even for certificates
// their users accept.
inline constexpr int kSelfSignedDays = 397;

struct SelfSignedCertificate
{
    CertificateFiles files;
    bool created = false;
    std::string reason; // why it was made anew: "none yet", "it has expired", ...; empty when reused
};

// The self-signed certificate of the data folder ("server-cert.pem", "server-key.pem"): reused
// while it reads, matches its key, has more than a week left and names every address of `names`; made anew
// otherwise. Throws std::runtime_error when it cannot be made.
SelfSignedCertificate EnsureSelfSignedCertificate(const std::string& dataDir, const CertificateNames& names);

} // namespace TrussTrainer::Server
