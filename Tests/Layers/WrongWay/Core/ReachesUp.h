#pragma once

// A header of a low layer that includes one of a higher layer: the layers test must reject it.
#include "Platform/Device/DeviceInfo.h"
#include "UI/ViewController.h"
