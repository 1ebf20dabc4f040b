// Times one DNS query and one ping in process, the way the program makes
// them: RUNS rounds after one warm-up, medians in ms.
//   dns_bench SERVER NAME PINGHOST RUNS   prints "query_ms M", "ping_ms M" and
//                                         "ping_resolve_ms M" (the ping's own lookup alone)
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_timing.h"
#include "dns_lookup.h"
#include "icmp_echo.h"

int main(int argc, char** argv) {
    if (argc != 5 || atoi(argv[4]) < 1) {
        fprintf(stderr, "usage: dns_bench SERVER NAME PINGHOST RUNS\n");
        return 2;
    }
    const std::string server = argv[1], name = argv[2];
    const char* pingHost = argv[3];
    const int runs = atoi(argv[4]);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    bool answered = true;
    double queryMs = MedianMs(runs, [&] {
        std::string result, message;
        answered &= QueryDnsRecord(server, name, result, message, DNS_TYPE_A) == 0;
    });
    CIcmpEcho echo;
    double pingMs = MedianMs(runs, [&] { answered &= echo.Ping(pingHost) > 0; });
    double resolveMs = MedianMs(runs, [&] {
        char address[16];
        answered &= echo.Ping(pingHost, address, true) == 0;
    });
    if (!answered) {
        fprintf(stderr, "dns_bench: a query or a ping got no answer\n");
        return 1;
    }
    printf("query_ms %.4f\nping_ms %.4f\nping_resolve_ms %.4f\n", queryMs, pingMs, resolveMs);
    return 0;
}
