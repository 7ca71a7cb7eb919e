/*
 * Runs queued work items on a fixed set of pthreads. AddQueuedWork puts an item into one of
 * several queues under Mutex and wakes a worker; the worker, looping in Run, takes the front item
 * of the first non-empty queue and runs it with no lock held. Create and Destroy are serialised by
 * a second mutex, taken before Mutex, and stop the workers through bStopping. A pool can be
 * started successfully once and not again after Destroy. The global pool is built on first use and
 * stays allocated after its shutdown.
 */
#include "Core/Async/ThreadPool.h"

#include "Core/Async/ThreadNaming.h"
#include "Core/Async/ThreadingTestSettings.h"
#include "Core/HAL/PlatformMisc.h"
#include "Core/Logging/Log.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogThreadPool, Log, All);

namespace
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_SANITIZED_STACKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define KESTRUNE_SANITIZED_STACKS 1
#endif
#endif

// glibc carves the guard page and the static TLS block out of a thread's stack, so a stack much
// smaller than this leaves the work too little room (or makes pthread_create fail outright).
constexpr size_t MinimumStackSize = 64 * 1024;

#ifdef KESTRUNE_SANITIZED_STACKS
// Sanitizer instrumentation makes every frame several times larger.
constexpr size_t StackSizeFactor = 4;
#else
constexpr size_t StackSizeFactor = 1;
#endif

// Returns 0 for the system default; otherwise scales the request, raises it to the minimum and
// rounds it up to whole pages. With factor 1 and 4096-byte pages, 32768 becomes 65536 and 65537
// becomes 69632.
size_t EffectiveStackSize(uint32 Requested)
{
	if (Requested == 0)
	{
		return 0; // the system's default
	}
	size_t Size = static_cast<size_t>(Requested) * StackSizeFactor;
	if (Size < MinimumStackSize)
	{
		Size = MinimumStackSize;
	}
	const long PageSize = sysconf(_SC_PAGESIZE);
	const size_t Page = PageSize > 0 ? static_cast<size_t>(PageSize) : 4096;
	return (Size + Page - 1) / Page * Page;
}

class FQueuedThreadPoolImpl final : public FQueuedThreadPool
{
public:
	~FQueuedThreadPoolImpl() override { Destroy(); }

	bool Create(uint32 NumThreads, uint32 StackSize, EThreadPriority ThreadPriority, const TCHAR* InName) override
	{
		std::lock_guard<std::mutex> LifeGuard(LifecycleMutex);
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			if (bCreated || bTimeToDie)
			{
				UE_LOG(LogThreadPool, Warning, TEXT("Thread pool \"%s\" was already created or destroyed"), Name.c_str());
				return false;
			}
			if (NumThreads == 0)
			{
				UE_LOG(LogThreadPool, Error, TEXT("Thread pool \"%s\" cannot be created with 0 threads"), InName ? InName : "");
				return false;
			}
			Name = InName ? InName : "";
			Priority = ThreadPriority;
			// Read here on the creating thread, because Run hands it to SetCurrentThreadPriority
			// on each worker.
			BaseNice = FPlatformAffinity::GetCurrentThreadNice();
		}

		pthread_attr_t Attributes;
		pthread_attr_init(&Attributes);
		const size_t Stack = EffectiveStackSize(StackSize);
		if (Stack != 0 && pthread_attr_setstacksize(&Attributes, Stack) != 0)
		{
			UE_LOG(LogThreadPool, Warning, TEXT("Thread pool \"%s\": stack size %u refused, using the default"),
				Name.c_str(), StackSize);
		}

		std::vector<pthread_t> Started;
		bool bFailed = false;
		for (uint32 Index = 0; Index < NumThreads; ++Index)
		{
			pthread_t Thread;
			// Mutex is free at this point, since the first thing a worker does in Run is lock it
			// to copy the name and priority.
			const int Error = pthread_create(&Thread, &Attributes, &FQueuedThreadPoolImpl::ThreadMain, this);
			if (Error != 0)
			{
				UE_LOG(LogThreadPool, Error, TEXT("Thread pool \"%s\": could not start thread %u of %u: %s"), Name.c_str(),
					Index + 1, NumThreads, std::strerror(Error));
				bFailed = true;
				break;
			}
			Started.push_back(Thread);
		}
		pthread_attr_destroy(&Attributes);

		if (bFailed)
		{
			// Stop what was started; queued work stays queued for a later Create.
			{
				std::lock_guard<std::mutex> Guard(Mutex);
				// Set under Mutex, so a worker between its predicate check and its sleep cannot
				// miss the wake-up.
				bStopping = true;
			}
			WorkAvailable.notify_all();
			for (pthread_t Thread : Started)
			{
				pthread_join(Thread, nullptr);
			}
			std::lock_guard<std::mutex> Guard(Mutex);
			// Cleared after the joins: a worker that saw it false again would keep waiting for
			// work and pthread_join would not return.
			bStopping = false;
			return false;
		}

		std::lock_guard<std::mutex> Guard(Mutex);
		Threads = std::move(Started);
		bCreated = true;
		return true;
	}

	void Destroy() override
	{
		std::lock_guard<std::mutex> LifeGuard(LifecycleMutex);
		std::vector<IQueuedWork*> Abandoned;
		std::vector<pthread_t> ToJoin;
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			if (bTimeToDie)
			{
				return;
			}
			// bTimeToDie is final and makes AddQueuedWork abandon new items; bStopping is what the
			// workers look at.
			bTimeToDie = true;
			bStopping = true;
			for (std::deque<IQueuedWork*>& Queue : Queues)
			{
				Abandoned.insert(Abandoned.end(), Queue.begin(), Queue.end());
				Queue.clear();
			}
			NumQueued = 0;
			ToJoin = std::move(Threads);
			Threads.clear();
		}
		WorkAvailable.notify_all();

		// Runs without Mutex, so an Abandon that calls AddQueuedWork does not deadlock; the item
		// it adds is abandoned in turn.
		for (IQueuedWork* Work : Abandoned)
		{
			Work->Abandon();
		}

		const pthread_t Self = pthread_self();
		for (pthread_t Thread : ToJoin)
		{
			if (pthread_equal(Thread, Self))
			{
				// A work item destroyed its own pool: this thread leaves when the item returns.
				pthread_detach(Thread);
				continue;
			}
			pthread_join(Thread, nullptr);
		}
	}

	void AddQueuedWork(IQueuedWork* Work, EQueuedWorkPriority InPriority) override
	{
		if (Work == nullptr)
		{
			UE_LOG(LogThreadPool, Error, TEXT("Thread pool \"%s\": null work item ignored"), Name.c_str());
			return;
		}
		const size_t QueueIndex = InPriority < EQueuedWorkPriority::Count ? static_cast<size_t>(InPriority)
																		  : static_cast<size_t>(EQueuedWorkPriority::Lowest);
		// The choice is made under Mutex but carried out after it is released, since the item's
		// own code may call back into this pool.
		bool bAbandon = false;
		bool bRunInline = false;
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			if (bTimeToDie)
			{
				bAbandon = true;
			}
			else if (FThreadingTestSettings::IsInlineMode())
			{
				bRunInline = true;
			}
			else
			{
				// This also works before Create: the item waits, and the first workers find
				// NumQueued above 0 without needing a notification.
				Queues[QueueIndex].push_back(Work);
				++NumQueued;
			}
		}
		if (bAbandon)
		{
			Work->Abandon();
		}
		else if (bRunInline)
		{
			Work->DoThreadedWork();
		}
		else
		{
			WorkAvailable.notify_one();
		}
	}

	// Searches the queues in the order Run serves them and removes the first match, so an item
	// queued twice needs two calls.
	bool RetractQueuedWork(IQueuedWork* Work) override
	{
		std::lock_guard<std::mutex> Guard(Mutex);
		for (std::deque<IQueuedWork*>& Queue : Queues)
		{
			for (auto It = Queue.begin(); It != Queue.end(); ++It)
			{
				if (*It == Work)
				{
					Queue.erase(It);
					--NumQueued;
					return true;
				}
			}
		}
		return false;
	}

	int32 GetNumQueuedJobs() const override
	{
		std::lock_guard<std::mutex> Guard(Mutex);
		return NumQueued;
	}

	int32 GetNumThreads() const override
	{
		std::lock_guard<std::mutex> Guard(Mutex);
		return static_cast<int32>(Threads.size());
	}

private:
	static void* ThreadMain(void* Arg)
	{
		static_cast<FQueuedThreadPoolImpl*>(Arg)->Run();
		return nullptr;
	}

	void Run()
	{
		std::string ThreadName;
		EThreadPriority ThreadPriority;
		int32 CreatorNice;
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			ThreadName = Name;
			ThreadPriority = Priority;
			CreatorNice = BaseNice;
		}
		Kestrune::Threading::SetCurrentThreadName(ThreadName);
		// A refused priority (raising without privileges) leaves the inherited one: not an error.
		FPlatformAffinity::SetCurrentThreadPriority(ThreadPriority, CreatorNice);

		for (;;)
		{
			IQueuedWork* Work = nullptr;
			{
				std::unique_lock<std::mutex> Guard(Mutex);
				WorkAvailable.wait(Guard, [this] { return bStopping || NumQueued > 0; });
				// Tested before the queues, so workers stopped by a failed Create leave the
				// waiting items in place.
				if (bStopping)
				{
					break;
				}
				// Each pick starts again at the first queue, so later queues are served only while
				// all earlier ones are empty.
				for (std::deque<IQueuedWork*>& Queue : Queues)
				{
					if (!Queue.empty())
					{
						Work = Queue.front();
						Queue.pop_front();
						--NumQueued;
						break;
					}
				}
			}
			// From here on the item belongs to itself: it may delete itself inside DoThreadedWork.
			Work->DoThreadedWork();
		}
	}

	// Serialises Create and Destroy; never taken by pool threads.
	std::mutex LifecycleMutex;

	mutable std::mutex Mutex;
	std::condition_variable WorkAvailable;
	std::array<std::deque<IQueuedWork*>, static_cast<size_t>(EQueuedWorkPriority::Count)> Queues;
	// The sum of all queue sizes, changed together with them under Mutex; the workers' wait
	// condition relies on it.
	int32 NumQueued = 0;
	std::vector<pthread_t> Threads;
	std::string Name;
	EThreadPriority Priority = TPri_Normal;
	int32 BaseNice = 0;
	bool bCreated = false;
	bool bTimeToDie = false;
	bool bStopping = false;
};

// Pool owns the global pool, while Ready publishes the same pointer so that Get can skip the mutex
// once the pool is set up.
struct FGlobalPoolHolder
{
	std::atomic<FQueuedThreadPool*> Ready{nullptr};
	std::mutex Mutex;
	std::unique_ptr<FQueuedThreadPool> Pool;
	bool bShutDown = false;
};

FGlobalPoolHolder& GetGlobalPoolHolder()
{
	// Built on first call, so the holder is usable even from initialisers of other globals.
	static FGlobalPoolHolder Holder;
	return Holder;
}
}

FQueuedThreadPool* FQueuedThreadPool::Allocate()
{
	return new FQueuedThreadPoolImpl();
}

FGlobalThreadPool GThreadPool;

FQueuedThreadPool* FGlobalThreadPool::Get() const
{
	FGlobalPoolHolder& Holder = GetGlobalPoolHolder();
	if (FQueuedThreadPool* Pool = Holder.Ready.load(std::memory_order_acquire))
	{
		return Pool;
	}
	std::lock_guard<std::mutex> Guard(Holder.Mutex);
	// Checked again under the lock, as another thread may have built the pool since Ready was
	// read.
	if (!Holder.Pool)
	{
		Holder.Pool.reset(FQueuedThreadPool::Allocate());
		if (!Holder.bShutDown)
		{
			Holder.Pool->Create(static_cast<uint32>(FPlatformMisc::NumberOfWorkerThreadsToSpawn()), 512 * 1024, TPri_Normal,
				TEXT("GlobalThreadPool"));
		}
		else
		{
			// A pool first asked for after shutdown is destroyed at once, so it has no threads and
			// abandons what it is given.
			Holder.Pool->Destroy();
		}
		// Stored last: a thread that reads this pointer without the lock then also sees the
		// finished Create or Destroy.
		Holder.Ready.store(Holder.Pool.get(), std::memory_order_release);
	}
	return Holder.Pool.get();
}

void ShutdownGlobalThreadPool()
{
	FGlobalPoolHolder& Holder = GetGlobalPoolHolder();
	FQueuedThreadPool* Pool = nullptr;
	{
		// Released before Destroy, which can block for as long as the running items take.
		std::lock_guard<std::mutex> Guard(Holder.Mutex);
		Holder.bShutDown = true;
		Pool = Holder.Pool.get();
	}
	// The pool object stays allocated so that late callers are abandoned rather than crash.
	if (Pool)
	{
		Pool->Destroy();
	}
}
