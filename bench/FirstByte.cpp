// The yardstick of the start-up benchmark: a program that does nothing but open the port device
// and write the start-up reply.

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY);
    if (fd < 0) return 69;
    static const char reply[] = "@008302910073*\r";
    return ::write(fd, reply, sizeof reply - 1) > 0 ? 0 : 1;
}
