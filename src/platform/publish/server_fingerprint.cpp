/*
 * Makes the textual SHA-256 forms by which a server's TLS certificate or SSH host key is
 * recognised, and compares two such texts. The certificate functions work on DER bytes, which can
 * be taken from PEM text first. The fingerprint covers the whole certificate but the pin only its
 * public key, so a certificate renewed with the same key keeps its pin and changes its
 * fingerprint.
 */
#include "server_fingerprint.h"

#include <QCryptographicHash>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/x509.h>

namespace vellaro {

QString CertificateFingerprint(const QByteArray& der) {
    const QByteArray hex =
        QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper();
    return QString::fromLatin1(hex);
}

QString CertificatePublicKeyPin(const QByteArray& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    // d2i_X509() moves the pointer it is given past what it has read, which is why it gets the
    // local variable.
    X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
    if (!certificate)
        return QString();
    QByteArray publicKey;
    unsigned char* out = nullptr;
    // As out is null, OpenSSL allocates the buffer and the caller must free it. The key belongs to
    // the certificate, so the certificate is freed only after the key is encoded.
    const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &out);
    if (size > 0) {
        publicKey = QByteArray(reinterpret_cast<const char*>(out), size);
        OPENSSL_free(out);
    }
    X509_free(certificate);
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
    // The end marker is searched from the begin marker on, so a chain yields its first
    // certificate. If either marker is missing, to is -1.
    const qsizetype to = from < 0 ? -1 : pem.indexOf(end, from);
    if (to < 0)
        return QByteArray();
    const QByteArray body = pem.mid(from + begin.size(), to - from - begin.size());
    return QByteArray::fromBase64(body.simplified().replace(' ', QByteArray()));
}

QString HostKeyFingerprint(const QByteArray& keyBlob) {
    return QStringLiteral("SHA256:") +
           QString::fromLatin1(QCryptographicHash::hash(keyBlob, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::OmitTrailingEquals));
}

bool SameFingerprint(const QString& a, const QString& b) {
    // "ab:cd:01" and "ABCD01" both become "ABCD01". A text that starts with "SHA256:" is compared
    // exactly, apart from spaces around it.
    auto normal = [](const QString& text) {
        QString t = text.trimmed();
        // OpenSSH's form is base64 and keeps its case; the hex form does not.
        if (t.startsWith(QLatin1String("SHA256:")))
            return t;
        t.remove(u':');
        return t.toUpper();
    };
    // Without the first test two empty texts would count as the same identity.
    return !a.trimmed().isEmpty() && normal(a) == normal(b);
}

} // namespace vellaro
