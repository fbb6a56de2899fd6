#pragma once
// Everything audio: clips, sources, the listener and the process-wide system.
#include "platform/AudioClip.h"
#include "platform/AudioListener.h"
#include "platform/AudioSource.h"
#include "platform/AudioSystem.h"
