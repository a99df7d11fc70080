#pragma once

// The whole controller client SDK.
#include "velk_sdk/io_control.h"
#include "velk_sdk/math.h"
#include "velk_sdk/motion_control.h"
#include "velk_sdk/register_control.h"
#include "velk_sdk/robot_algorithm.h"
#include "velk_sdk/robot_config.h"
#include "velk_sdk/robot_interface.h"
#include "velk_sdk/robot_manage.h"
#include "velk_sdk/robot_proxy.h"
#include "velk_sdk/robot_state.h"
#include "velk_sdk/rpc_client.h"
#include "velk_sdk/runtime_machine.h"
#include "velk_sdk/velk_api.h"
#include "velk_sdk/velk_exception.h"
