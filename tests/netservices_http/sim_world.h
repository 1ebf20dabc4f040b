#pragma once
// The account-service simulator as tests/world/with_account_sim.sh starts it:
// one loopback address per named mode and a log of the requests it received.
#include <string>
#include <vector>

struct SimRequest {
    std::string event;  // "request", or how a held connection ended: "client-closed", "hold-expired"
    std::string addr, method, path, host, agent, type;
};

// The address serving NAME (the NX_SIM_<NAME> variable); "" outside the wrapper.
std::string SimAddress(const char* name);
// "http://<address of NAME>:5353" + path.
std::string SimUrl(const char* name, const std::string& path);
// The requests received since the last ClearSimRequests, in order; with an
// address, only those sent to it.
std::vector<SimRequest> SimRequests(const std::string& addr = std::string());
// How the held connections of addr ended so far, in order.
std::vector<std::string> SimHoldEnds(const std::string& addr);
void ClearSimRequests();
