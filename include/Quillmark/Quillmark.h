#pragma once

#include <Quillmark/Configuration.h>
#include <Quillmark/Login.h>
#include <Quillmark/Mode.h>
#include <Quillmark/Notifications.h>
#include <Quillmark/QM.h>
#include <Quillmark/ResponseProvider.h>
#include <Quillmark/Result.h>
#include <Quillmark/Style.h>
