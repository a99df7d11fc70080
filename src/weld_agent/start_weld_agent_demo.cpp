// weld_agent: drives the welding power source through the robot controller
// and serves the welder commands as JSON-RPC on 127.0.0.1:30303.
//
// The plug-in passes "30303" as the only argument; the port is fixed and the
// argument is not read. The controller login comes from the environment
// (WELD_CONTROLLER_USER, WELD_CONTROLLER_PASSWORD).

#include "weld_agent_rpc_service.h"

int main(int, char **) {
  WeldAgentRpcService service(30303);
  service.startListening();
  service.detach();
  service.exec();
  return 0;
}
