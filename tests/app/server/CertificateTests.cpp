// The server's TLS identity: the self-signed certificate of the data folder, made once, reused,
// and made anew when it cannot serve; given files checked with clear messages.

#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include "app/server/Certificate.h"
#include "app/server/ServerFixture.h"

namespace
{

using namespace TrussTrainer::Server;
using ServerTesting::ScratchFolder;

// Returns null when the file cannot be opened or holds no PEM certificate. The caller owns the
// result and must X509_free it; BIO_free takes null, so one call serves both paths.
X509* ReadX509(const std::string& path)
{
    BIO* file = BIO_new_file(path.c_str(), "r");
    X509* certificate = file ? PEM_read_bio_X509(file, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(file);
    return certificate;
}

TEST(SelfSignedCertificate, IsMadeOnceWithAPrivateKeyFileAndTheNamesAndThenReused)
{
    const ScratchFolder data("cert-once");
    CertificateNames names;
    names.ipAddresses = {"192.168.7.20"};
    const SelfSignedCertificate first = EnsureSelfSignedCertificate(data.path.string(), names);
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.reason, "none yet");
    EXPECT_EQ(first.files.certificate, (data.path / "server-cert.pem").string());
    EXPECT_EQ(first.files.key, (data.path / "server-key.pem").string());

    // `struct` is needed here, as stat is also the name of a function.
    struct stat key
    {
    };
    ASSERT_EQ(::stat(first.files.key.c_str(), &key), 0);
    // The mask drops the file type bits from st_mode; what remains must be read and write for the
    // owner alone.
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    const CertificateInfo info = InspectCertificate(first.files);
    // 32 bytes as uppercase hex pairs: 31 pairs followed by a colon and a last one without, 95
    // characters in all.
    EXPECT_TRUE(std::regex_match(info.fingerprint, std::regex("([0-9A-F]{2}:){31}[0-9A-F]{2}")));
    // Valid for kSelfSignedDays: it expires in the year 397 days from now.
    const std::time_t later = std::time(nullptr) + std::time_t{kSelfSignedDays} * 86400;
    std::tm parts{};
    ::gmtime_r(&later, &parts);
    EXPECT_EQ(info.expires.substr(0, 4), std::to_string(parts.tm_year + 1900));

    X509* certificate = ReadX509(first.files.certificate);
    ASSERT_NE(certificate, nullptr);
    // Only the first address was asked for; both loopback addresses must be added by
    // EnsureSelfSignedCertificate itself. The check returns 1 for a match and negative numbers for
    // errors, hence the comparison with 1.
    for (const char* address : {"192.168.7.20", "127.0.0.1", "::1"})
    {
        EXPECT_EQ(X509_check_ip_asc(certificate, address, 0), 1) << address;
    }
    // Exactly 0, a clean mismatch: an error in the check would be negative and must not pass for
    // one.
    EXPECT_EQ(X509_check_ip_asc(certificate, "192.168.7.21", 0), 0);
    EXPECT_EQ(X509_check_host(certificate, "localhost", 0, 0, nullptr), 1);
    // The last argument 0 asks about use as a server's own certificate, not as a certificate
    // authority.
    EXPECT_EQ(X509_check_purpose(certificate, X509_PURPOSE_SSL_SERVER, 0), 1);
    X509_free(certificate);

    const SelfSignedCertificate again = EnsureSelfSignedCertificate(data.path.string(), names);
    EXPECT_FALSE(again.created) << again.reason;
    // The equal fingerprint shows that the file itself was kept, beyond what the `created` flag
    // says.
    EXPECT_EQ(InspectCertificate(again.files).fingerprint, info.fingerprint);
}

TEST(SelfSignedCertificate, IsMadeAnewWhenItCannotServeAndSaysWhy)
{
    // `spoil` damages a good pair in one way, or leaves it alone when the change lies in `names`.
    // `reason` is a fragment, searched for in the full text.
    struct Case
    {
        const char* what;
        std::function<void(const CertificateFiles&)> spoil;
        CertificateNames names;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"unreadable",
         [](const CertificateFiles& f) { ServerTesting::WriteFile(f.certificate, "garbage"); },
         {},
         "it cannot be used: \""},
        {"key missing",
         [](const CertificateFiles& f) { std::filesystem::remove(f.key); },
         {},
         "cannot read the private key"},
        {"other key",
         [](const CertificateFiles& f)
         {
             // A sound key of another pair: it parses, so only the comparison with the certificate
             // can refuse it. Without overwrite_existing the copy would fail, because f.key is
             // there already.
             const ScratchFolder other("cert-other");
             const CertificateFiles made = EnsureSelfSignedCertificate(other.path.string(), {}).files;
             std::filesystem::copy_file(made.key, f.key, std::filesystem::copy_options::overwrite_existing);
         },
         {},
         "does not belong to the certificate"},
        {"expiring",
         [](const CertificateFiles& f) { MakeSelfSignedCertificate(f, {}, 1); },
         {},
         "it has expired or expires within a week"},
        {"new address",
         [](const CertificateFiles&) {},
         {{"10.20.30.40"}, {}},
         "it does not name 10.20.30.40"},
    };
    for (const Case& c : cases)
    {
        const ScratchFolder data("cert-anew");
        const CertificateFiles files = EnsureSelfSignedCertificate(data.path.string(), {}).files;
        c.spoil(files);
        const SelfSignedCertificate made = EnsureSelfSignedCertificate(data.path.string(), c.names);
        EXPECT_TRUE(made.created) << c.what;
        EXPECT_NE(made.reason.find(c.reason), std::string::npos) << c.what << ": " << made.reason;
        EXPECT_NO_THROW(InspectCertificate(made.files)) << c.what;
        // A third call with the same names must find nothing to object to; otherwise a new
        // certificate would be made at each call.
        EXPECT_FALSE(EnsureSelfSignedCertificate(data.path.string(), c.names).created) << c.what;
    }
}

TEST(GivenCertificate, BadFilesAreRefusedNamingTheFile)
{
    const ScratchFolder data("cert-given");
    const CertificateFiles good = EnsureSelfSignedCertificate(data.path.string(), {}).files;

    // The same key, protected by a pass phrase.
    const std::string encrypted = (data.path / "encrypted-key.pem").string();
    {
        BIO* in = BIO_new_file(good.key.c_str(), "r");
        EVP_PKEY* key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
        BIO_free(in);
        BIO* out = BIO_new_file(encrypted.c_str(), "w");
        // With no callback given, OpenSSL takes the last argument as a null-terminated pass
        // phrase. It is a non-const pointer, so a string literal would not do.
        static char phrase[] = "phrase";
        ASSERT_EQ(PEM_write_bio_PrivateKey(out, key, EVP_aes_128_cbc(), nullptr, 0, nullptr, phrase), 1);
        BIO_free(out);
        EVP_PKEY_free(key);
    }
    const std::string other = (data.path / "other").string();
    // The comma operator creates the folder first and then yields its name as the argument.
    const CertificateFiles stranger =
        EnsureSelfSignedCertificate((std::filesystem::create_directories(other), other), {}).files;

    struct Case
    {
        CertificateFiles files;
        std::string message;
    };
    // Each pair has one wrong file beside a good one, so the message must name the file at fault.
    // A key in the certificate's place is reported as a bad certificate, not as a bad key.
    const std::vector<Case> cases = {
        {{good.key, good.key}, "\"" + good.key + "\": not a PEM certificate"},
        {{good.certificate, good.certificate},
         "\"" + good.certificate + "\": not an unencrypted PEM private key"},
        {{good.certificate, encrypted}, "\"" + encrypted + "\": not an unencrypted PEM private key"},
        {{good.certificate, stranger.key}, "\"" + stranger.key + "\": this private key does not belong"},
        {{(data.path / "none.pem").string(), good.key}, "none.pem\": cannot read the certificate"},
    };
    for (const Case& c : cases)
    {
        try
        {
            InspectCertificate(c.files);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << c.message << ": accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
