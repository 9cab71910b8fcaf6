#include "cmn/ui/ImagePrefetch.h"

#include <algorithm>
#include <mutex>

#include "cmn/ui/BinResManager.h"

namespace cmn
{

/** One image and the news that its decoding ended. Written by one decoding thread only, and
    read by loads only after that news. */
struct ImagePrefetch::Job
{
    explicit Job (int id) : resourceId (id), decoded (done.get_future().share()) {}

    const int resourceId;
    juce::Image image;
    std::promise<void> done;
    std::shared_future<void> decoded;
};

//==============================================================================
namespace
{
    /** The prefetches alive now, and the one the plug-in's instances share. Loads may come from
        any thread, so both are guarded. */
    struct LivePrefetches
    {
        std::mutex lock;
        std::vector<ImagePrefetch*> prefetches;
        std::weak_ptr<ImagePrefetch> shared;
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
        jobs.push_back (std::make_shared<Job> (id));

    {
        auto& live = getLivePrefetches();
        const std::scoped_lock sl (live.lock);
        live.prefetches.push_back (this);
    }

    // As many as the artwork keeps busy: the two largest images, the tubes and the small rest.
    constexpr size_t maxThreads = 4;
    const auto numThreads = std::min (maxThreads, jobs.size());

    for (size_t i = 0; i < numThreads; ++i)
        threads.emplace_back ([this] { decodeJobs(); });
}

ImagePrefetch::~ImagePrefetch()
{
    {
        auto& live = getLivePrefetches();
        const std::scoped_lock sl (live.lock);
        live.prefetches.erase (std::remove (live.prefetches.begin(), live.prefetches.end(), this),
                               live.prefetches.end());
    }

    ending = true;

    for (auto& thread : threads)
        thread.join();
}

void ImagePrefetch::decodeJobs()
{
    juce::Thread::setCurrentThreadName ("Image decoding");

    for (auto index = nextJob++; index < jobs.size(); index = nextJob++)
    {
        auto& job = *jobs[index];

        if (! ending)
            job.image = BinResManager::decodeImage (job.resourceId);

        job.done.set_value();
    }
}

std::shared_ptr<ImagePrefetch> ImagePrefetch::share (const std::vector<int>& resourceIds)
{
    auto& live = getLivePrefetches();
    std::unique_lock sl (live.lock);

    if (auto existing = live.shared.lock())
        return existing;

    // Made outside the lock: the constructor enters itself into the live list.
    sl.unlock();
    auto made = std::make_shared<ImagePrefetch> (resourceIds);
    sl.lock();

    // Another thread may have made one meanwhile: the first one stays the shared one.
    if (auto existing = live.shared.lock())
        return existing;

    live.shared = made;
    return made;
}

juce::Image ImagePrefetch::getDecoded (int resourceId)
{
    std::shared_ptr<Job> found;

    {
        auto& live = getLivePrefetches();
        const std::scoped_lock sl (live.lock);

        for (auto* prefetch : live.prefetches)
        {
            for (auto& job : prefetch->jobs)
            {
                if (job->resourceId == resourceId)
                {
                    found = job;
                    break;
                }
            }

            if (found != nullptr)
                break;
        }
    }

    if (found == nullptr)
        return {};

    // Waited for outside the lock: other loads need not queue behind this image's decoding.
    found->decoded.wait();
    return found->image;
}

} // namespace cmn
