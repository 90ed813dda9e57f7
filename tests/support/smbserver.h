#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private Samba server for tests and a FUSE client mount of it: smbd in the foreground on
// 127.0.0.1 with its own smb.conf, state, lock, cache, pid and private folders, its own
// password database and a port of its own, serving one folder as the share "JaktDB"; and
// smbnetfs (libsmbclient over FUSE: no kernel SMB client needed) mounting the network on a
// folder. libsmbclient ignores "smb ports", so the share is reached at
// <mount>/127.0.0.1:<port>/JaktDB.
//
// Every process is started and ended here by its own process id; the mount is unmounted.
class SmbServer {
public:
    SmbServer();
    ~SmbServer();
    SmbServer(const SmbServer&) = delete;
    SmbServer& operator=(const SmbServer&) = delete;

    // Why no SMB share can be had on this machine (missing programs, no FUSE, not root);
    // empty when it can.
    static QString missing();

    // Starts smbd serving the folder. False with errorString() when it cannot.
    bool start(const QString& servedFolder);
    // Ends smbd and every smbd process it forked (the client connections).
    void stop();
    // Starts smbd again with the same configuration and port.
    bool restart();
    // Freezes smbd and its connection processes (SIGSTOP) or lets them go on (SIGCONT).
    void freeze();
    void thaw();

    // Mounts the network with smbnetfs on the folder; the share is then at sharePath().
    bool mount(const QString& mountPoint);
    void unmount();
    QString sharePath() const;
    // The host folder of the share, to be linked as <share root>/<server>.
    QString hostPath() const;

    // smbstatus lists a session from 127.0.0.1.
    bool sessionShown(QString* output = nullptr) const;

    int port() const { return m_port; }
    QString errorString() const { return m_error; }

private:
    bool startSmbd();
    QList<qint64> smbdFamily() const;
    void signalFamily(int sig);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_smbd;
    QProcess m_smbnetfs;
    QString m_conf;
    QString m_mountPoint;
    QString m_served;
    int m_port = 0;
    QString m_error;
};
