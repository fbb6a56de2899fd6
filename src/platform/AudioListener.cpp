/*
 * Passes the listener's life events on to the audio system. A listener created inactive isn't
 * announced, and ListenerGone can arrive more than once, from disabling, destruction and the
 * destructor.
 */
#include "platform/AudioListener.h"

#include "platform/AudioSystem.h"

namespace kestrio {

AudioListener::~AudioListener() { AudioSystem::Current().ListenerGone(*this); }

void AudioListener::OnCreate() {
  if (isActiveAndEnabled()) AudioSystem::Current().ListenerEnabled(*this);
}

void AudioListener::OnEnabled() { AudioSystem::Current().ListenerEnabled(*this); }
void AudioListener::OnDisabled() { AudioSystem::Current().ListenerGone(*this); }
void AudioListener::OnDestroyed() { AudioSystem::Current().ListenerGone(*this); }

}  // namespace kestrio
