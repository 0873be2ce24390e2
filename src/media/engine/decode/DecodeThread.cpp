#include "DecodeThread.h"

#include "AudioBuffer.h"
#include "FrameQueue.h"
#include "Pipeline.h"

#include <pthread.h>

namespace media::engine {

DecodeThread::DecodeThread(Pipeline& pipeline, FrameQueue& queue, AudioBuffer* audio)
    : pipeline(pipeline)
    , queue(queue)
    , audio(audio)
    , thread([this] {
        pthread_setname_np(pthread_self(), "clip-decode");
        this->pipeline.run(this->queue);
    }) {}

DecodeThread::~DecodeThread() {
    stop();
}

void DecodeThread::stop() {
    if (!thread.joinable())
        return;
    pipeline.requestStop();
    queue.stop();
    if (audio)
        audio->stop();
    thread.join();
}

} // namespace media::engine
