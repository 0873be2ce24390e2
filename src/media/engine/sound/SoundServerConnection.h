#pragma once
// SoundServerConnection: Qt 6.4's PulseAudio side ends its connection to the sound server
// (when the server is lost, and at the end of the program, from a static destructor) by
// disconnecting and releasing its pa_context without the lock of the threaded main loop
// that connection runs on, while that loop's thread still runs. If the thread is
// dispatching just then (the server answering the streams that were stopped a moment
// before, as the sinks are when the program ends after its clips' sound), both threads
// edit the loop's lists of events at once, and libpulse aborts the program in its own
// teardown ("m->io_events_please_scan == 0" or its twin for time events, in mainloop.c).
//
// So the program defines pa_context_disconnect and pa_context_unref itself: the dynamic
// linker binds Qt's calls to these before libpulse's, and they call libpulse's own, found
// next in the search order, holding the lock of the context's loop (a recursive lock, so a
// caller that holds it already is no different). Inside the loop's thread, where libpulse
// calls them holding that lock, nothing is added. The loop of each context is learnt as Qt
// makes them: pa_threaded_mainloop_get_api, then pa_context_new on what it returned; and
// the engine it belongs to from pa_context_set_state_callback, whose data is the engine
// (Qt 6.4 has two: one for the device list, one for the sinks; nothing else in the program
// makes a PulseAudio context).
//
// Threads: any; the table of loops and contexts has a mutex of its own, never held while
// a loop's lock is taken.

namespace media::engine {

// Qt's calls to end a connection go through the locking above in this program (the
// definitions are in its dynamic symbol table and found first). Referencing it also keeps
// the definitions in a program linked from the static library.
bool soundServerConnectionGuarded();

// Qt holds a connection to the sound server now (it may have failed, and Qt not yet have
// let it go).
bool soundServerConnectionHeld();

// Qt 6.4 connects again to a server it lost only three seconds after the loss. On the
// thread of Qt's engines (the audio thread), each engine that holds no connection and
// waits for its timer's try has that try now instead: true when one was asked. It waits
// for the server's answer (a frozen server holds it up until it is woken). A try that
// fails arms Qt's timer again, which the next call takes over in turn.
bool reconnectSoundServer();

// Test seams: how many times reconnectSoundServer() asked; how many of the calls that end
// or release a connection came from outside the loop's thread, made holding its lock.
int soundServerReconnectsForTests();
int soundServerCallsLockedForTests();

} // namespace media::engine
