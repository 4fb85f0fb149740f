#include "tests/support/KOwnNetwork.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace KTest
{
    namespace
    {
        // "own" or "shared" once a program of the run has chosen; its children keep that.
        constexpr const char* kNetworkVariable = "CONSOLE_TEST_NETWORK";

        void stayOnMachineNetwork (const std::string& why)
        {
            std::fprintf (stderr, "Test network: the machine's, shared with every program on it (%s)\n", why.c_str());
            ::setenv (kNetworkVariable, "shared", 1);
        }

        std::string systemError (const char* call)
        {
            return std::string (call) + ": " + std::strerror (errno);
        }

        /** Why the display named by DISPLAY could not be reached from a network of its own;
            empty when it could, or when none is named. Only the socket file of a local display
            is reachable there. */
        std::string displayProblem()
        {
            const char* named = std::getenv ("DISPLAY");
            if (named == nullptr || *named == 0)
                return {};

            const std::string display (named);
            const auto colon = display.rfind (':');
            const auto host = colon == std::string::npos ? display : display.substr (0, colon);
            if (colon == std::string::npos || ! (host.empty() || host == "unix"))
                return "the display " + display + " is reached through the machine's network";

            const auto number = display.substr (colon + 1, display.find ('.', colon) - colon - 1);
            if (number.empty() || number.find_first_not_of ("0123456789") != std::string::npos)
                return "DISPLAY=" + display + " names no display number";

            const std::string path = "/tmp/.X11-unix/X" + number;
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
            const int socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const bool reached = socket >= 0 && ::connect (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
            const auto why = reached ? std::string() : "the display " + display + " has no socket file " + path + " to reach it by";
            if (socket >= 0)
                ::close (socket);
            return why;
        }

        bool writeFile (const char* path, const std::string& text)
        {
            const int file = ::open (path, O_WRONLY | O_CLOEXEC);
            const bool written = file >= 0 && ::write (file, text.data(), text.size()) == (ssize_t) text.size();
            if (file >= 0)
                ::close (file);
            return written;
        }

        /** A user namespace in which the caller is who it was: its user and group mapped to
            themselves, so that the files it makes are its own. entered: whether the process is
            in the new namespaces, even when the maps failed. */
        bool enterAsSameUser (bool& entered, std::string& why)
        {
            const auto user = ::getuid();
            const auto group = ::getgid();
            entered = ::unshare (CLONE_NEWUSER | CLONE_NEWNET) == 0;
            if (! entered)
            {
                why = systemError ("unshare");
                return false;
            }
            if (! writeFile ("/proc/self/setgroups", "deny")
                || ! writeFile ("/proc/self/gid_map", std::to_string (group) + " " + std::to_string (group) + " 1")
                || ! writeFile ("/proc/self/uid_map", std::to_string (user) + " " + std::to_string (user) + " 1"))
            {
                why = systemError ("the user namespace's maps");
                return false;
            }
            return true;
        }

        /** The privileges a user namespace gave go once the loopback is up: a test of a file
            the user may not write must find it refused, as it is outside. */
        void dropPrivileges()
        {
            __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
            __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] {};
            ::syscall (SYS_capset, &header, none);
        }

        bool bringLoopbackUp (std::string& why)
        {
            const int socket = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            ifreq request {};
            std::strncpy (request.ifr_name, "lo", IFNAMSIZ - 1);
            bool up = socket >= 0 && ::ioctl (socket, SIOCGIFFLAGS, &request) == 0;
            if (up)
            {
                request.ifr_flags = (short) (request.ifr_flags | IFF_UP);
                up = ::ioctl (socket, SIOCSIFFLAGS, &request) == 0;
            }
            if (! up)
                why = systemError ("bringing the loopback up");
            if (socket >= 0)
                ::close (socket);
            return up;
        }
    }

    void KuseOwnNetwork (bool reachesDisplay)
    {
        if (std::getenv (kNetworkVariable) != nullptr)
            return;

        if (reachesDisplay)
            if (const auto problem = displayProblem(); ! problem.empty())
                return stayOnMachineNetwork (problem);

        const int machineNetwork = ::open ("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        std::string why;
        bool entered = ::unshare (CLONE_NEWNET) == 0;
        bool userNamespace = false;
        if (! entered)
            why = systemError ("unshare");
        if (! entered) // unprivileged, or root in a container that may not make namespaces
            entered = enterAsSameUser (userNamespace, why);

        if (entered && ! bringLoopbackUp (why))
        {
            // A network without its loopback serves no test: back to the machine's, where allowed.
            entered = false;
            if (machineNetwork < 0 || ::setns (machineNetwork, CLONE_NEWNET) != 0)
                why += ", and the machine's network could not be taken back: the tests on the loopback will fail";
        }
        if (machineNetwork >= 0)
            ::close (machineNetwork);
        if (userNamespace)
            dropPrivileges();

        if (entered)
            ::setenv (kNetworkVariable, "own", 1);
        else
            stayOnMachineNetwork ("no network of its own: " + why);
    }
}
