#include "cmn/ui/ImagePrefetch.h"

#include <algorithm>

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/PngImageDecoder.h"

namespace cmn
{

/** One image: its bytes, the blank image and the decoding that fills it. Shared with the
    decoding thread's task, which may let go of it last. */
struct ImagePrefetch::Job
{
    explicit Job (int id) : resourceId (id)
    {
        if (! BinResManager::getResource (id, bytes))
            return;

        decoder = std::make_unique<PngImageDecoder> (bytes.getData(), bytes.getSize());
        image = decoder->createBlankImage();

        if (image.isValid())
            decoded = done.get_future().share();
    }

    const int resourceId;
    juce::MemoryBlock bytes;
    std::unique_ptr<PngImageDecoder> decoder;
    juce::Image image; // written to only through its pixels while decoding
    std::promise<bool> done;
    std::shared_future<bool> decoded; // invalid when there is nothing to decode
    bool taken = false;
};

//==============================================================================
void ImagePrefetch::Threads::run (std::function<void()> job)
{
    const std::scoped_lock sl (lock);

    if (pool == nullptr)
    {
        // As many as the editor's artwork keeps busy: the largest strip, the panel, the
        // tubes and the small rest.
        constexpr int numThreads = 4;
        pool = std::make_unique<juce::ThreadPool> (numThreads);
    }

    pool->addJob (std::move (job));
}

//==============================================================================
namespace
{
    /** The prefetches alive now. Editors are built on the message thread, but a take may come
        from any thread, so the list is guarded. */
    struct LivePrefetches
    {
        std::mutex lock;
        std::vector<ImagePrefetch*> prefetches;
    };

    LivePrefetches& getLivePrefetches()
    {
        static LivePrefetches live;
        return live;
    }
}

ImagePrefetch::ImagePrefetch (const std::vector<int>& resourceIds)
{
    jobs.reserve (resourceIds.size());

    for (const auto id : resourceIds)
    {
        auto job = std::make_shared<Job> (id);

        if (job->decoded.valid())
            threads->run ([job] { job->done.set_value (job->decoder->decodeInto (job->image)); });

        jobs.push_back (std::move (job));
    }

    auto& live = getLivePrefetches();
    const std::scoped_lock sl (live.lock);
    live.prefetches.push_back (this);
}

ImagePrefetch::~ImagePrefetch()
{
    {
        auto& live = getLivePrefetches();
        const std::scoped_lock sl (live.lock);
        live.prefetches.erase (std::remove (live.prefetches.begin(), live.prefetches.end(), this),
                               live.prefetches.end());
    }

    // Every image is decoded before the prefetch ends, taken or not.
    for (auto& job : jobs)
        if (job->decoded.valid())
            job->decoded.wait();

    jobs.clear();
}

juce::Image ImagePrefetch::take (int resourceId)
{
    std::shared_future<bool> decoded;
    juce::Image image;

    {
        auto& live = getLivePrefetches();
        const std::scoped_lock sl (live.lock);

        for (auto* prefetch : live.prefetches)
        {
            for (auto& job : prefetch->jobs)
            {
                if (job->resourceId == resourceId && job->decoded.valid() && ! job->taken)
                {
                    job->taken = true;
                    decoded = job->decoded;
                    image = job->image; // the job lets go of its reference when the prefetch ends
                    break;
                }
            }

            if (decoded.valid())
                break;
        }
    }

    // Waited for outside the lock: other takes need not queue behind this image's decoding.
    return decoded.valid() && decoded.get() ? image : juce::Image();
}

} // namespace cmn
