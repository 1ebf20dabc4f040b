// Times the HTTP client and the account query in process, against the
// account-service simulator: RUNS rounds after one warm-up round, medians in ms.
//   http_bench SERVER USER RUNS   prints "http_get_text_ms M" and "query_user_rank_ms M"
//   http_bench --noop             ends at once (the caller measures process start)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_timing.h"
#include "account_query.h"
#include "account_reply.h"
#include "account_state.h"
#include "http_client.h"

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--noop") == 0) return 0;
    if (argc != 4 || atoi(argv[3]) < 1) {
        fprintf(stderr, "usage: http_bench SERVER USER RUNS | http_bench --noop\n");
        return 2;
    }
    const std::string server = argv[1], user = argv[2];
    const int runs = atoi(argv[3]);
    const std::string url = RankQueryUrl(server, user, SignUserName(user));
    const std::string host = AccountHostValue();
    SetProviderServers({server});

    bool answered = true;
    double getMs = MedianMs(runs, [&] { answered &= !HttpGetText(url, host).empty(); });
    double queryMs = MedianMs(runs, [&] {
        std::string nat;
        answered &= QueryUserRank(user, nat) != -1;
    });
    if (!answered) {
        fprintf(stderr, "http_bench: the simulator did not answer every request\n");
        return 1;
    }
    printf("http_get_text_ms %.3f\nquery_user_rank_ms %.3f\n", getMs, queryMs);
    return 0;
}
