#include "platform/processlimits.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#endif

namespace ProcessLimits {

#ifdef Q_OS_WIN

namespace {

// The job of one QProcess, its child object: closed with it, which ends whatever still runs in
// it; closed by the system when our process ends in any way.
class Job : public QObject {
public:
    Job(QProcess& process, const Limits& limits) : QObject(&process), m_limits(limits) {
        m_handle = CreateJobObjectW(nullptr, nullptr);
        if (m_handle) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
            auto& basic = info.BasicLimitInformation;
            // A crash ends the process at once, with no error report or debugger waiting for
            // someone to answer it.
            basic.LimitFlags =
                JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
            if (limits.cpuSeconds > 0) {
                basic.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
                basic.PerProcessUserTimeLimit.QuadPart = qint64(limits.cpuSeconds) * 10000000;
            }
            if (limits.memoryBytes > 0) {
                basic.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
                info.ProcessMemoryLimit = SIZE_T(limits.memoryBytes);
            }
            if (!SetInformationJobObject(m_handle, JobObjectExtendedLimitInformation, &info,
                                         sizeof info)) {
                CloseHandle(m_handle);
                m_handle = nullptr;
            }
        }
        if (!m_handle)
            return; // the process runs without the job; the caller's own watch still holds
        // Suspended until it is in the job, so not one instruction runs outside it.
        process.setCreateProcessArgumentsModifier([this](QProcess::CreateProcessArguments* args) {
            args->flags |= CREATE_SUSPENDED;
            m_starting = args->processInformation;
        });
        // QProcess reports Running right after CreateProcess, in the same call.
        connect(
            &process, &QProcess::stateChanged, this,
            [this](QProcess::ProcessState state) {
                if (state != QProcess::Running || !m_starting)
                    return;
                AssignProcessToJobObject(m_handle, m_starting->hProcess);
                ResumeThread(m_starting->hThread);
                m_starting = nullptr;
            },
            Qt::DirectConnection);
    }
    ~Job() override {
        if (m_handle)
            CloseHandle(m_handle);
    }

    Stop stopped() const {
        if (!m_handle)
            return Stop::None;
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION used{};
        if (m_limits.cpuSeconds > 0 &&
            QueryInformationJobObject(m_handle, JobObjectBasicAccountingInformation, &used,
                                      sizeof used, nullptr) &&
            used.TotalUserTime.QuadPart >= qint64(m_limits.cpuSeconds) * 10000000)
            return Stop::Time;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
        // An allocation refused at the limit leaves the peak below it by that allocation's size.
        if (m_limits.memoryBytes > 0 &&
            QueryInformationJobObject(m_handle, JobObjectExtendedLimitInformation, &info,
                                      sizeof info, nullptr) &&
            qint64(info.PeakProcessMemoryUsed) >= m_limits.memoryBytes / 4 * 3)
            return Stop::Memory;
        return Stop::None;
    }

private:
    Limits m_limits;
    HANDLE m_handle = nullptr;
    PROCESS_INFORMATION* m_starting = nullptr;
};

} // namespace

void apply(QProcess& process, const Limits& limits) {
    new Job(process, limits);
}

Stop stoppedBy(const QProcess& process) {
    for (QObject* child : process.children())
        if (const Job* job = dynamic_cast<const Job*>(child))
            return job->stopped();
    return Stop::None;
}

QString crashName(const QProcess& process) {
    return QStringLiteral("0x") + QString::number(uint(process.exitCode()), 16).toUpper();
}

#else

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIZA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VIZA_ASAN 1
#endif

// Runs in the child between fork and exec: only calls that are safe there.
void limitChild(const Limits& limits) {
    auto set = [](int resource, rlim_t soft, rlim_t hard) {
        const rlimit r{soft, hard};
        setrlimit(resource, &r);
    };
    if (limits.cpuSeconds > 0)
        set(RLIMIT_CPU, rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1);
#ifndef VIZA_ASAN // the sanitizer reserves terabytes of address space
    if (limits.memoryBytes > 0)
        set(RLIMIT_AS, rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes));
#endif
    // Output that goes to files: the kernel stops the child at the size.
    if (limits.fileBytes > 0)
        set(RLIMIT_FSIZE, rlim_t(limits.fileBytes), rlim_t(limits.fileBytes));
    set(RLIMIT_CORE, 0, 0);
}

} // namespace

void apply(QProcess& process, const Limits& limits) {
    process.setChildProcessModifier([limits] { limitChild(limits); });
}

Stop stoppedBy(const QProcess& process) {
    if (process.exitStatus() != QProcess::CrashExit)
        return Stop::None;
    switch (process.exitCode()) {
    case SIGXCPU:
        return Stop::Time;
    case SIGXFSZ:
        return Stop::Output;
    case SIGABRT: // what an allocation refused at the address-space limit ends in
        return Stop::Memory;
    default:
        return Stop::None;
    }
}

QString crashName(const QProcess& process) {
    return QStringLiteral("signal %1").arg(process.exitCode());
}

#endif

} // namespace ProcessLimits
