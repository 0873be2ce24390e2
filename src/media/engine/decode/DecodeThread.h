#pragma once
// DecodeThread: the one thread per open clip that runs its Pipeline, filling the
// FrameQueue (and the AudioBuffer) ahead of the clock.
//
// Threads: made and destroyed on the GUI thread. stop() (also run by the destructor)
// interrupts the pipeline's reads, stops the queue and the sound buffer so that no wait
// inside run() can last, and joins. The pipeline, queue and buffer must outlive it.

#include <thread>

namespace media::engine {

class AudioBuffer;
class FrameQueue;
class Pipeline;

class DecodeThread {
public:
    DecodeThread(Pipeline& pipeline, FrameQueue& queue, AudioBuffer* audio);
    ~DecodeThread();
    DecodeThread(const DecodeThread&) = delete;
    DecodeThread& operator=(const DecodeThread&) = delete;

    void stop();

private:
    Pipeline& pipeline;
    FrameQueue& queue;
    AudioBuffer* audio;
    std::thread thread;
};

} // namespace media::engine
