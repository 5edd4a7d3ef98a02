#pragma once

// Real FTP, FTPS and SFTP servers on 127.0.0.1 for tests, each started on a free port by the
// test and stopped with it: pyftpdlib (plain FTP), vsftpd (explicit TLS, a certificate made
// with openssl and a local user) and OpenSSH's sshd (SFTP, host and user keys made here).

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vellaro::test {

inline constexpr int ServerStartMs = 20000;

// A port nobody listens on right now.
inline quint16 FreeLocalPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    quint16 port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

inline bool LocalPortAnswers(quint16 port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(s);
    return ok;
}

// Runs a program to its end; its output on failure goes to the test log.
inline bool RunTool(const QString& program, const QStringList& arguments,
                    const QByteArray& input = QByteArray(), QByteArray* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(ServerStartMs))
        return false;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QByteArray text = process.readAll();
    if (output)
        *output = text;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), text.constData());
        return false;
    }
    return true;
}

class LocalServer {
public:
    virtual ~LocalServer() { stop(); }

    quint16 port() const { return port_; }
    // Makes the server stop answering without closing its port, as a hung server does.
    void freeze() { ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP); }
    void thaw() { ::kill(static_cast<pid_t>(process_.processId()), SIGCONT); }

    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        thaw();
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

protected:
    bool launch(const QString& program, const QStringList& arguments) {
        port_ = port_ ? port_ : FreeLocalPort();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, arguments);
        if (!process_.waitForStarted(ServerStartMs))
            return false;
        QDeadlineTimer deadline(ServerStartMs);
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            if (LocalPortAnswers(port_))
                return true;
            QThread::msleep(100);
        }
        process_.waitForFinished(100);
        qWarning("%s did not start: %s", qPrintable(program), process_.readAll().constData());
        return false;
    }

    QProcess process_;
    quint16 port_ = 0;
};

// pyftpdlib serving one folder with write access.
class PyFtpdServer : public LocalServer {
public:
    bool start(const QString& root, const QString& user, const QString& password) {
        port_ = FreeLocalPort();
        // The python3 first on PATH may lack pyftpdlib; the system's has it.
        return launch(QStringLiteral("/usr/bin/python3"),
                      {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(port_), "-u",
                       user, "-P", password, "-d", root, "-w"});
    }
};

// pyftpdlib through its library: several users, each with a home folder of its own; with a
// read limit, a server that takes uploads slowly, as one behind a slow line does; with a
// connection limit, one that answers "421 Too many connections" beyond it, as shared hosts do.
class PyFtpdUsersServer : public LocalServer {
public:
    struct User {
        QString name;
        QString password;
        QString home;
    };

    // bytesPerSecond 0: no limit. A port of 0 takes a free one; a port given is used again, as
    // a server started anew in the same place is. connectionsPerAddress 0: no limit.
    bool start(const QList<User>& users, int bytesPerSecond = 0, quint16 port = 0,
               int connectionsPerAddress = 0) {
        port_ = port ? port : FreeLocalPort();
        QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(script()),
                              QString::number(port_), QString::number(bytesPerSecond),
                              QString::number(connectionsPerAddress)};
        for (const User& user : users)
            arguments << user.name << user.password << user.home;
        // The python3 first on PATH may lack pyftpdlib; the system's has it.
        return launch(QStringLiteral("/usr/bin/python3"), arguments);
    }

private:
    static const char* script() {
        return "import sys\n"
               "from pyftpdlib.authorizers import DummyAuthorizer\n"
               "from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler\n"
               "from pyftpdlib.servers import FTPServer\n"
               "a = DummyAuthorizer()\n"
               "rest = sys.argv[4:]\n"
               "for i in range(0, len(rest), 3):\n"
               "    a.add_user(rest[i], rest[i + 1], rest[i + 2], perm='elradfmwMT')\n"
               "FTPHandler.authorizer = a\n"
               "if int(sys.argv[2]) > 0:\n"
               "    ThrottledDTPHandler.read_limit = int(sys.argv[2])\n"
               "    FTPHandler.dtp_handler = ThrottledDTPHandler\n"
               "if int(sys.argv[3]) > 0:\n"
               "    FTPServer.max_cons_per_ip = int(sys.argv[3])\n"
               "FTPServer(('127.0.0.1', int(sys.argv[1])), FTPHandler).serve_forever()\n";
    }
};

// vsftpd with explicit TLS for a local user whose home is the upload root. Needs root, to
// create the user and to run vsftpd.
class VsftpdServer : public LocalServer {
public:
    // A user with a password written in a test must not outlive the test.
    ~VsftpdServer() override {
        stop();
        if (createdUser_)
            RunTool(QStringLiteral("userdel"), {userName()});
    }

    static QString userName() { return QStringLiteral("vellarotest"); }
    static bool available() {
        return ::geteuid() == 0 && QFile::exists(QStringLiteral("/usr/sbin/vsftpd"));
    }

    // The user's home becomes home, with this password.
    bool start(const QString& home, const QString& password) {
        if (!dir_.isValid())
            return false;
        const QString d = dir_.path();
        if (!RunTool(QStringLiteral("openssl"),
                     {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/key.pem",
                      "-out", d + "/cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1"}))
            return false;
        if (!::getpwnam(userName().toUtf8().constData())) {
            if (!RunTool(QStringLiteral("useradd"),
                         {"-M", "-s", "/bin/sh", "-d", home, userName()}))
                return false;
            createdUser_ = true;
        }
        if (!RunTool(QStringLiteral("usermod"), {"-d", home, userName()}) ||
            !RunTool(QStringLiteral("chpasswd"), {}, (userName() + u':' + password).toUtf8()) ||
            !RunTool(QStringLiteral("chown"), {"-R", userName(), home}))
            return false;
        QDir().mkpath(d + QStringLiteral("/empty"));
        port_ = FreeLocalPort();
        const QString config =
            QStringLiteral("listen=YES\nlisten_ipv6=NO\nbackground=NO\n"
                           "listen_address=127.0.0.1\nlisten_port=%1\n"
                           "anonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\n"
                           "local_umask=022\nssl_enable=YES\nforce_local_logins_ssl=YES\n"
                           "force_local_data_ssl=YES\n"
                           "rsa_cert_file=%2/cert.pem\nrsa_private_key_file=%2/key.pem\n"
                           "seccomp_sandbox=NO\nsecure_chroot_dir=%2/empty\n"
                           "pam_service_name=vsftpd\ncheck_shell=NO\n")
                .arg(port_)
                .arg(d);
        QFile file(d + QStringLiteral("/vsftpd.conf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0)
            return false;
        file.close();
        return launch(QStringLiteral("/usr/sbin/vsftpd"), {d + QStringLiteral("/vsftpd.conf")});
    }

    QString certificatePath() const { return dir_.path() + QStringLiteral("/cert.pem"); }

private:
    QTemporaryDir dir_;
    bool createdUser_ = false;
};

// OpenSSH's sshd serving SFTP to the current user, who logs in with a key made here and
// stored as ~/.ssh/id_ed25519 (tests run with a home of their own).
class SshdServer : public LocalServer {
public:
    static bool available() {
        return ::geteuid() == 0 && QFile::exists(QStringLiteral("/usr/sbin/sshd"));
    }

    bool start() {
        if (!dir_.isValid())
            return false;
        const QString d = dir_.path();
        const QString ssh = QDir::homePath() + QStringLiteral("/.ssh");
        QDir().mkpath(ssh);
        QDir().mkpath(QStringLiteral("/run/sshd"));
        if (!RunTool(QStringLiteral("ssh-keygen"),
                     {"-q", "-t", "ed25519", "-N", "", "-f", d + "/host_key"}))
            return false;
        if (!QFile::exists(ssh + QStringLiteral("/id_ed25519")) &&
            !RunTool(QStringLiteral("ssh-keygen"),
                     {"-q", "-t", "ed25519", "-N", "", "-f", ssh + "/id_ed25519"}))
            return false;
        QFile::remove(d + QStringLiteral("/authorized_keys"));
        if (!QFile::copy(ssh + QStringLiteral("/id_ed25519.pub"),
                         d + QStringLiteral("/authorized_keys")))
            return false;
        port_ = FreeLocalPort();
        const QString config = QStringLiteral("Port %1\nListenAddress 127.0.0.1\n"
                                              "HostKey %2/host_key\n"
                                              "AuthorizedKeysFile %2/authorized_keys\n"
                                              "PasswordAuthentication no\n"
                                              "KbdInteractiveAuthentication no\n"
                                              "PubkeyAuthentication yes\nPermitRootLogin yes\n"
                                              "StrictModes no\nUsePAM no\nPidFile none\n"
                                              "Subsystem sftp internal-sftp\n")
                                   .arg(port_)
                                   .arg(d);
        QFile file(d + QStringLiteral("/sshd_config"));
        if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0)
            return false;
        file.close();
        return launch(QStringLiteral("/usr/sbin/sshd"),
                      {"-D", "-e", "-f", d + QStringLiteral("/sshd_config")});
    }

    // The host key's fingerprint as ssh-keygen prints it ("SHA256:...").
    QString hostKeyFingerprint() const {
        QByteArray output;
        if (!RunTool(QStringLiteral("ssh-keygen"),
                     {"-l", "-E", "sha256", "-f", dir_.path() + "/host_key.pub"}, {}, &output))
            return QString();
        return QString::fromLatin1(output).section(u' ', 1, 1);
    }
    QString hostPublicKeyLine() const {
        QFile file(dir_.path() + QStringLiteral("/host_key.pub"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                              : QString();
    }

private:
    QTemporaryDir dir_;
};

} // namespace vellaro::test
