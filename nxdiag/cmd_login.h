#pragma once
// nxdiag login DOMAIN: the domain check and the account query as the login
// worker runs them, step by step; 0 when the login succeeds.
// nxdiag machine-id: the facts the tunnel key is made of, and the key.
int RunLogin(int argc, char** argv);
int RunMachineId(int argc, char** argv);
extern const char kLoginUsage[];
