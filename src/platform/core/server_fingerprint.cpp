/*
 * Makes and compares the texts that identify a server, each built on a SHA-256 hash. Certificates
 * are taken as DER, which CertificateDerFromPem extracts from PEM text. The fingerprint hashes the
 * whole certificate, while the pin hashes only its public key and depends on the functions x509Api
 * loads.
 */
#include "server_fingerprint.h"

#include "library_symbols.h"

#include <QCryptographicHash>
#include <QStringList>
#include <openssl/opensslv.h>
#include <openssl/x509.h>

namespace vellaro {

namespace {

// The few certificate functions the pin needs, from libcrypto opened when a pin is first made
// rather than linked: loading it cost every start of the program, and only FTPS needs it.
struct X509Api {
    decltype(&d2i_X509) readCertificate = nullptr;
    decltype(&X509_get_X509_PUBKEY) publicKeyOf = nullptr;
    decltype(&i2d_X509_PUBKEY) writePublicKey = nullptr;
    decltype(&X509_free) freeCertificate = nullptr;
    decltype(&CRYPTO_free) freeBytes = nullptr;
};

// The set is resolved once, on the first call, and the outcome is kept: after a failure each later
// call gives null too, and no pin can be made until the program restarts.
const X509Api* x509Api() {
    static const X509Api api = [] {
        X509Api loaded;
        // Asks for the major version of the headers compiled against, since their declarations
        // give the pointers their types.
        static QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        if (!library.load() || !ResolveSymbol(library, "d2i_X509", loaded.readCertificate) ||
            !ResolveSymbol(library, "X509_get_X509_PUBKEY", loaded.publicKeyOf) ||
            !ResolveSymbol(library, "i2d_X509_PUBKEY", loaded.writePublicKey) ||
            !ResolveSymbol(library, "X509_free", loaded.freeCertificate) ||
            !ResolveSymbol(library, "CRYPTO_free", loaded.freeBytes))
            loaded.readCertificate = nullptr; // marks the set as unusable
        return loaded;
    }();
    return api.readCertificate ? &api : nullptr;
}

} // namespace

QString CertificateFingerprint(const QByteArray& der) {
    const QByteArray hex =
        QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper();
    return QString::fromLatin1(hex);
}

QString CertificatePublicKeyPin(const QByteArray& der) {
    const X509Api* x509 = x509Api();
    if (!x509)
        return QString();
    // d2i_X509 moves the pointer it is given past the bytes it read, so it gets a local one.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    X509* certificate = x509->readCertificate(nullptr, &bytes, static_cast<long>(der.size()));
    if (!certificate)
        return QString();
    QByteArray publicKey;
    // A null out makes i2d_X509_PUBKEY allocate the buffer, which must be released here once
    // copied. The key itself belongs to the certificate, so it is not freed separately and the
    // certificate must outlive this call.
    unsigned char* out = nullptr;
    const int size = x509->writePublicKey(x509->publicKeyOf(certificate), &out);
    if (size > 0) {
        publicKey = QByteArray(reinterpret_cast<const char*>(out), size);
        x509->freeBytes(out, __FILE__, __LINE__);
    }
    x509->freeCertificate(certificate);
    if (publicKey.isEmpty())
        return QString();
    return QStringLiteral("sha256//") +
           QString::fromLatin1(
               QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).toBase64());
}

QByteArray CertificateDerFromPem(const QByteArray& pem) {
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    const QByteArray end = "-----END CERTIFICATE-----";
    const qsizetype from = pem.indexOf(begin);
    // Searching from the first begin marker ignores an earlier end marker; of several certificates
    // only the first is taken.
    const qsizetype to = from < 0 ? -1 : pem.indexOf(end, from);
    if (to < 0)
        return QByteArray();
    const QByteArray body = pem.mid(from + begin.size(), to - from - begin.size());
    // Line breaks become single blanks, which are then removed, leaving bare base64.
    return QByteArray::fromBase64(body.simplified().replace(' ', QByteArray()));
}

QString HostKeyFingerprint(const QByteArray& keyBlob) {
    return QStringLiteral("SHA256:") +
           QString::fromLatin1(QCryptographicHash::hash(keyBlob, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::OmitTrailingEquals));
}

// "ab:cd" equals "ABCD", but the "SHA256:" form must match exactly. An empty first fingerprint
// matches nothing, not even another empty one.
bool SameFingerprint(const QString& a, const QString& b) {
    auto normal = [](const QString& text) {
        QString t = text.trimmed();
        // OpenSSH's form is base64 and keeps its case; the hex form does not.
        if (t.startsWith(QLatin1String("SHA256:")))
            return t;
        t.remove(u':');
        return t.toUpper();
    };
    return !a.trimmed().isEmpty() && normal(a) == normal(b);
}

} // namespace vellaro
