#pragma once
// Helpers for tests that run inside the network test world that
// tests/world/net_world.sh builds (addresses come from NXW_* variables).
#include <winsock2.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The value of NXW_<name>; "" outside the world.
std::string World(const char* name);

// Fails every test loudly when the program runs outside the world.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(World("GATEWAY").empty())
            << "run through tests/world/net_world.sh (ctest -R netservices_world)";
    }
};

// Folder of this program, ending in a backslash; the doubles live there.
std::string RunDir();

// (GUID, address) of every adapter address, in the platform's list order.
std::vector<std::pair<std::string, std::string>> AdapterAddresses();
// GUID of the adapter holding address; "" when none does.
std::string AdapterGuidWithAddress(const std::string& address);

// Writes the connection name and the NameServer value of an adapter.
void SetAdapterRegistry(const std::string& guid, const std::string& connectionName,
                        const std::string& nameServer);

// The command lines that netsh.exe and ipconfig.exe doubles recorded while
// action ran, in the order they were started.
std::vector<std::string> CommandsRecordedDuring(const std::function<void()>& action);

// One fixture per topology of the world script (it runs them by these names).
class MainWorld : public WorldTest {};
class DualStackWorld : public WorldTest {};
class CrowdedWorld : public WorldTest {};
class NoRouteWorld : public WorldTest {};
// The provider's world in its failure phases.
class DeadSitesWorld : public WorldTest {};      // no probe site answers a ping
class ProviderDownWorld : public WorldTest {};   // the provider's DNS servers are gone
class NoProviderWorld : public WorldTest {};     // nothing resolves the DNS service name
