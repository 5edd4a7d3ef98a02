#pragma once

#include <QByteArray>
#include <QString>

namespace vellaro {

// What the user is shown for a TLS certificate: the SHA-256 digest of its DER bytes as colon
// separated hex pairs, as `openssl x509 -fingerprint -sha256` prints it.
QString CertificateFingerprint(const QByteArray& der);
// The public-key pin libcurl checks before it sends the login: "sha256//" and the base64 of the
// SHA-256 of the certificate's SubjectPublicKeyInfo. Empty when the certificate cannot be read.
QString CertificatePublicKeyPin(const QByteArray& der);
// The DER bytes of the first certificate in PEM text; empty when there is none.
QByteArray CertificateDerFromPem(const QByteArray& pem);

// An SSH host key's fingerprint as OpenSSH prints it: "SHA256:" and unpadded base64.
QString HostKeyFingerprint(const QByteArray& keyBlob);

// True when two fingerprints name the same digest, whatever the case of hex digits and
// whether the pairs are separated by colons.
bool SameFingerprint(const QString& a, const QString& b);

} // namespace vellaro
