/*
 * Makes, stores and checks the certificate and private key for the HTTPS server.
 * EnsureSelfSignedCertificate inspects the pair in the data folder and, when it finds a reason not
 * to keep it, has MakeSelfSignedCertificate write a new one. InspectCertificate also serves for
 * any other pair of files and returns the fingerprint and end date to show. The helpers turn
 * OpenSSL failures into exceptions whose text comes from the thread's error queue, so the queue is
 * cleared before new work starts.
 */
#include "app/server/Certificate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrussTrainer::Server
{

namespace
{

// A certificate this close to its end is made anew before a session could run into it.
constexpr long long kRenewSeconds = 7 * 86400;

// ---- OpenSSL ownership -------------------------------------------------------------------

// Frees through OpenSSL's own function for the type.
template <auto Free>
struct Release
{
    // The free function is part of the type, so the deleter holds no data and the pointers below
    // are built from the raw object alone. unique_ptr does not call it for null.
    template <class T>
    void operator()(T* object) const
    {
        Free(object);
    }
};

using Bio = std::unique_ptr<BIO, Release<BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Release<EVP_PKEY_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Release<EVP_PKEY_CTX_free>>;
using Certificate = std::unique_ptr<X509, Release<X509_free>>;
using Bignum = std::unique_ptr<BIGNUM, Release<BN_free>>;
using Names = std::unique_ptr<GENERAL_NAMES, Release<GENERAL_NAMES_free>>;
using Octets = std::unique_ptr<ASN1_OCTET_STRING, Release<ASN1_OCTET_STRING_free>>;

// OpenSSL's reason for the last failure of this thread, emptying its error queue.
std::string OpenSslReason()
{
    std::string reason;
    while (const unsigned long code = ERR_get_error())
    {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason = text; // the last one is the closest to the call that failed
    }
    return reason.empty() ? "unknown OpenSSL error" : reason;
}

[[noreturn]] void FailOpenSsl(const std::string& what)
{
    throw std::runtime_error("cannot make the server's certificate: " + what + ": " + OpenSslReason());
}

// A key file is never protected by a pass phrase here: no prompt on the terminal, a clear error.
int RefusePassPhrase(char*, int, int, void*)
{
    return -1;
}

std::string ReadError(const std::string& path, const std::string& what)
{
    return "\"" + path + "\": " + what;
}

Certificate ReadCertificate(const std::string& path)
{
    // Errors left by earlier calls would otherwise get into the reason given below.
    ERR_clear_error();
    Bio file(BIO_new_file(path.c_str(), "r"));
    if (!file)
    {
        throw std::runtime_error(
            ReadError(path, std::string("cannot read the certificate: ") + std::strerror(errno)));
    }
    // Reads the first certificate in the file; later ones, such as a chain, are not looked at
    // here.
    Certificate certificate(PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr));
    if (!certificate)
    {
        throw std::runtime_error(ReadError(path, "not a PEM certificate (" + OpenSslReason() + ")"));
    }
    return certificate;
}

Key ReadKey(const std::string& path)
{
    ERR_clear_error();
    Bio file(BIO_new_file(path.c_str(), "r"));
    if (!file)
    {
        throw std::runtime_error(
            ReadError(path, std::string("cannot read the private key: ") + std::strerror(errno)));
    }
    // An encrypted key makes the reader call RefusePassPhrase, whose negative result ends the read
    // with a null key.
    Key key(PEM_read_bio_PrivateKey(file.get(), nullptr, RefusePassPhrase, nullptr));
    if (!key)
    {
        throw std::runtime_error(
            ReadError(path, "not an unencrypted PEM private key (" + OpenSslReason() + ")"));
    }
    return key;
}

// Seconds from now to `time` (negative when it has passed).
long long SecondsUntil(const ASN1_TIME* time)
{
    int days = 0;
    int seconds = 0;
    // The null start stands for the current time. A time that cannot be compared counts as just
    // passed, so an unreadable end date leads to a renewal.
    if (ASN1_TIME_diff(&days, &seconds, nullptr, time) != 1)
    {
        return -1;
    }
    // Six days and 23 hours give 518400 + 82800 = 601200, which is below kRenewSeconds (604800),
    // so such a certificate is replaced.
    return static_cast<long long>(days) * 86400 + seconds;
}

std::string FormatDate(const ASN1_TIME* time)
{
    // The parts are in UTC, so the date can differ by a day from the local one.
    std::tm parts{};
    if (ASN1_TIME_to_tm(time, &parts) != 1)
    {
        return "unknown";
    }
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// Writes `contents` to `path` in full under a temporary name, then renames it into place.
void WriteFileAtomically(const std::string& path, const std::string& contents, mode_t mode)
{
    // The temporary file lies in the same folder because a rename replaces its target in one step
    // only within a file system. A reader sees the old contents or the new ones, not a part.
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    // A leftover from an interrupted run has just been removed. O_EXCL refuses a file or symbolic
    // link that appears under this name in the meantime.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
    {
        throw std::runtime_error("cannot write \"" + temporary + "\": " + std::strerror(errno));
    }
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < contents.size())
    {
        // A write may take fewer bytes than asked, so each round goes on after those already
        // written. A signal that arrives before the first byte just means another try.
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        // Zero counts as a failure too, since a write without progress could repeat forever.
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    const int error = errno;
    // The mode given to open is masked by the umask; the key must end up the owner's alone.
    ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // Closed even after a failure, so that the descriptor does not leak. An error from close
    // counts as well, because some file systems report a failed write only then.
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    // The rename is reached only when every step before it has worked; until then the old file
    // stays as it was.
    if (!ok || closeError != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        // Picked before the clean-up, because unlink may overwrite errno.
        const int reason = !ok ? error : closeError != 0 ? closeError : errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot write \"" + path + "\": " + std::strerror(reason));
    }
}

std::string ToPem(const std::function<int(BIO*)>& write, const char* what)
{
    Bio memory(BIO_new(BIO_s_mem()));
    if (!memory || write(memory.get()) != 1)
    {
        FailOpenSsl(std::string("cannot encode the ") + what);
    }
    char* data = nullptr;
    // The bytes belong to the memory BIO and go with it at the end of this function, so the caller
    // gets a copy.
    const long size = BIO_get_mem_data(memory.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

Key MakeKey()
{
    KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    // Stays null until the last call of the chain succeeds; the returned Key then owns it.
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_group_name(context.get(), "P-256") != 1 ||
        EVP_PKEY_generate(context.get(), &key) != 1)
    {
        FailOpenSsl("cannot make a key");
    }
    return Key(key);
}

void AddExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate. The value "hash" is worked out from the public
    // key in it, so the key must be set before that extension is added.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_nconf_nid(nullptr, &context, nid, value);
    if (!extension || X509_add_ext(certificate, extension, -1) != 1)
    {
        X509_EXTENSION_free(extension);
        FailOpenSsl(std::string("cannot add the extension ") + value);
    }
    // X509_add_ext stores a copy, so the original is freed after success as well.
    X509_EXTENSION_free(extension);
}

// Every name of `names` plus the local ones, without repeats.
CertificateNames WithLocalNames(const CertificateNames& names)
{
    // Making and checking a certificate both go through this function; if only one did, a new
    // certificate could fail the next check or lack the local names.
    CertificateNames all;
    auto add = [](std::vector<std::string>& list, const std::string& name)
    {
        // Names are compared as text, so two spellings of one address, such as "::1" and
        // "0:0:0:0:0:0:0:1", both stay.
        if (std::find(list.begin(), list.end(), name) == list.end())
        {
            list.push_back(name);
        }
    };
    add(all.dnsNames, "localhost");
    add(all.ipAddresses, "127.0.0.1");
    add(all.ipAddresses, "::1");
    for (const std::string& name : names.dnsNames)
    {
        add(all.dnsNames, name);
    }
    for (const std::string& address : names.ipAddresses)
    {
        add(all.ipAddresses, address);
    }
    return all;
}

// The subject alternative names, built as values rather than as configuration text.
Names MakeAlternativeNames(const CertificateNames& names)
{
    Names list(sk_GENERAL_NAME_new_null());
    if (!list)
    {
        FailOpenSsl("cannot list the names");
    }
    for (const std::string& dns : names.dnsNames)
    {
        ASN1_IA5STRING* text = ASN1_IA5STRING_new();
        GENERAL_NAME* name = GENERAL_NAME_new();
        if (!text || !name || ASN1_STRING_set(text, dns.data(), static_cast<int>(dns.size())) != 1)
        {
            // Neither object belongs to the other yet, so both are freed; the free functions
            // accept null.
            ASN1_IA5STRING_free(text);
            GENERAL_NAME_free(name);
            FailOpenSsl("cannot add the name " + dns);
        }
        // From here on `name` owns `text`, and the list takes over `name`, so neither is freed
        // separately.
        GENERAL_NAME_set0_value(name, GEN_DNS, text);
        sk_GENERAL_NAME_push(list.get(), name);
    }
    for (const std::string& address : names.ipAddresses)
    {
        ASN1_OCTET_STRING* octets = a2i_IPADDRESS(address.c_str());
        if (!octets)
        {
            throw std::runtime_error("cannot make the server's certificate: \"" + address +
                                     "\" is not an IP address");
        }
        GENERAL_NAME* name = GENERAL_NAME_new();
        if (!name)
        {
            ASN1_OCTET_STRING_free(octets);
            FailOpenSsl("cannot add the address " + address);
        }
        GENERAL_NAME_set0_value(name, GEN_IPADD, octets);
        sk_GENERAL_NAME_push(list.get(), name);
    }
    return list;
}

// The first name of `wanted` that `certificate` does not carry; empty when it carries them all.
std::string MissingName(X509* certificate, const CertificateNames& wanted)
{
    Names names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    auto has = [&](int type, const unsigned char* data, int size)
    {
        // Without the extension the list is null and nothing is found, so the first wanted name is
        // reported.
        for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i)
        {
            const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
            int nameType = 0;
            const auto* value = static_cast<const ASN1_STRING*>(GENERAL_NAME_get0_value(name, &nameType));
            // The type is compared first because the value is a string only for some kinds of
            // name. The bytes must match exactly, so a DNS name in other letter case counts as
            // missing.
            if (nameType == type && ASN1_STRING_length(value) == size &&
                std::memcmp(ASN1_STRING_get0_data(value), data, static_cast<std::size_t>(size)) == 0)
            {
                return true;
            }
        }
        return false;
    };
    for (const std::string& dns : wanted.dnsNames)
    {
        if (!has(GEN_DNS, reinterpret_cast<const unsigned char*>(dns.data()), static_cast<int>(dns.size())))
        {
            return dns;
        }
    }
    for (const std::string& address : wanted.ipAddresses)
    {
        Octets octets(a2i_IPADDRESS(address.c_str()));
        // Text that is not an IP address is reported as missing too; making the new certificate
        // then fails with an error that names it.
        if (!octets || !has(GEN_IPADD, ASN1_STRING_get0_data(octets.get()), ASN1_STRING_length(octets.get())))
        {
            return address;
        }
    }
    return {};
}

} // namespace

CertificateInfo InspectCertificate(const CertificateFiles& files)
{
    const Certificate certificate = ReadCertificate(files.certificate);
    const Key key = ReadKey(files.key);
    if (X509_check_private_key(certificate.get(), key.get()) != 1)
    {
        // The message below does not use OpenSSL's reason, so it is dropped before it can turn up
        // in a later one.
        ERR_clear_error();
        throw std::runtime_error(ReadError(
            files.key, "this private key does not belong to the certificate \"" + files.certificate + "\""));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (X509_digest(certificate.get(), EVP_sha256(), digest, &size) != 1)
    {
        FailOpenSsl("cannot take the certificate's fingerprint");
    }
    CertificateInfo info;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned int i = 0; i < size; ++i)
    {
        if (i > 0)
        {
            info.fingerprint += ':';
        }
        // Each byte gives its high and then its low half: 0xA7 becomes "A7". The 32 bytes of
        // SHA-256 make 95 characters with the colons.
        info.fingerprint += kHex[digest[i] >> 4];
        info.fingerprint += kHex[digest[i] & 0xF];
    }
    info.expires = FormatDate(X509_get0_notAfter(certificate.get()));
    return info;
}

void MakeSelfSignedCertificate(const CertificateFiles& files, const CertificateNames& names, int days)
{
    if (days < 1)
    {
        throw std::invalid_argument("a certificate is made for at least one day");
    }
    ERR_clear_error();
    const Key key = MakeKey();
    const Certificate certificate(X509_new());
    // The issuer name is the same every time, so a random serial number tells a renewed
    // certificate from the one before.
    const Bignum serial(BN_new());
    if (!certificate || !serial || X509_set_version(certificate.get(), X509_VERSION_3) != 1 ||
        BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())))
    {
        FailOpenSsl("cannot start the certificate");
    }
    // Valid from an hour ago: a phone whose clock is a little behind still accepts it.
    if (!X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) ||
        !X509_time_adj_ex(X509_getm_notAfter(certificate.get()), days, 0, nullptr))
    {
        FailOpenSsl("cannot set the validity");
    }
    // Points into the certificate, so the entry added below changes its subject directly. The
    // issuer is copied from it afterwards and has to follow that step to get the same name.
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    static constexpr unsigned char kCommonName[] = "truss-trainer serve";
    if (X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, kCommonName, -1, -1, 0) != 1 ||
        X509_set_issuer_name(certificate.get(), subject) != 1 ||
        X509_set_pubkey(certificate.get(), key.get()) != 1)
    {
        FailOpenSsl("cannot name the certificate");
    }
    // "critical" obliges a client that does not understand the extension to reject the
    // certificate. CA:FALSE says that this one may not issue others.
    AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(certificate.get(), NID_key_usage, "critical,digitalSignature");
    AddExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(certificate.get(), NID_subject_key_identifier, "hash");
    // Browsers compare the address they open with these names and not with the common name, so
    // every address offered has to be among them.
    const Names alternativeNames = MakeAlternativeNames(WithLocalNames(names));
    if (X509_add1_ext_i2d(certificate.get(), NID_subject_alt_name, alternativeNames.get(), 0,
                          X509V3_ADD_DEFAULT) != 1)
    {
        FailOpenSsl("cannot add the certificate's names");
    }
    // The signature covers all that was set above, so nothing may change after it. X509_sign
    // returns the signature's size, hence the test for 0 rather than 1.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
    {
        FailOpenSsl("cannot sign the certificate");
    }

    // Both texts are ready before a file is touched, so a failed encoding leaves the old pair
    // alone. The null cipher writes the key unencrypted, as ReadKey needs it.
    const std::string keyPem =
        ToPem([&](BIO* bio)
              { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); },
              "private key");
    const std::string certificatePem =
        ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); }, "certificate");
    // The key first: a certificate on disk always has its key beside it.
    WriteFileAtomically(files.key, keyPem, 0600);
    // If the run stops between the two writes, a new key lies beside an old certificate.
    // InspectCertificate then finds that they do not match, and the next start makes a new pair.
    WriteFileAtomically(files.certificate, certificatePem, 0644);
}

SelfSignedCertificate EnsureSelfSignedCertificate(const std::string& dataDir, const CertificateNames& names)
{
    SelfSignedCertificate result;
    const std::filesystem::path folder(dataDir);
    result.files.certificate = (folder / "server-cert.pem").string();
    result.files.key = (folder / "server-key.pem").string();

    std::error_code ec;
    // Applies only when both files are absent. With just one of them, the inspection below fails
    // and its message becomes the reason.
    if (!std::filesystem::exists(result.files.certificate, ec) &&
        !std::filesystem::exists(result.files.key, ec))
    {
        result.reason = "none yet";
    }
    else
    {
        try
        {
            // Called for its exceptions alone; the certificate is read again because the returned
            // info holds only text, not the dates and names to compare.
            InspectCertificate(result.files);
            const Certificate certificate = ReadCertificate(result.files.certificate);
            const std::string missing = MissingName(certificate.get(), WithLocalNames(names));
            if (SecondsUntil(X509_get0_notAfter(certificate.get())) < kRenewSeconds)
            {
                result.reason = "it has expired or expires within a week";
            }
            else if (SecondsUntil(X509_get0_notBefore(certificate.get())) > 0)
            {
                result.reason = "it is not valid yet";
            }
            else if (!missing.empty())
            {
                result.reason = "it does not name " + missing;
            }
        }
        catch (const std::runtime_error& e)
        {
            // An unusable pair is replaced instead of stopping the start. Failures while making
            // the new one happen outside this try block and do reach the caller.
            result.reason = std::string("it cannot be used: ") + e.what();
        }
    }
    if (!result.reason.empty())
    {
        MakeSelfSignedCertificate(result.files, names, kSelfSignedDays);
        result.created = true;
    }
    return result;
}

} // namespace TrussTrainer::Server
