// TMulticastDelegate<void(Params...)>: a list of listeners called in the order they were added.
//
// Broadcasting is re-entrant: a listener may remove itself or others (they are not called afterwards
// in that broadcast), add new ones (first called by the next broadcast) or broadcast again. Listeners
// whose object has died (see DelegateUserObject.h) are skipped and dropped. Not synchronised: use one
// delegate object from one thread at a time.
#pragma once

#include "Core/Delegates/SingleDelegate.h"

#include <memory>
#include <vector>

template <typename Signature>
class TMulticastDelegate;

template <typename... ParamTypes>
class TMulticastDelegate<void(ParamTypes...)>
{
public:
	using FDelegate = TDelegate<void(ParamTypes...)>;
	using FBinding = typename FDelegate::FBinding;

	TMulticastDelegate() = default;
	TMulticastDelegate(const TMulticastDelegate& Other) { CopyFrom(Other); }
	TMulticastDelegate& operator=(const TMulticastDelegate& Other)
	{
		if (this != &Other)
		{
			Clear();
			CopyFrom(Other);
		}
		return *this;
	}

	// Adds a bound delegate; an unbound one is not added and gives an invalid handle.
	FDelegateHandle Add(const FDelegate& Delegate)
	{
		if (!Delegate.GetBinding())
		{
			return FDelegateHandle();
		}
		Entries.push_back(Delegate.GetBinding());
		return Delegate.GetBinding()->Handle;
	}

	template <typename... ArgTypes>
	FDelegateHandle AddLambda(ArgTypes&&... Args) { return Add(FDelegate::CreateLambda(std::forward<ArgTypes>(Args)...)); }
	template <typename... ArgTypes>
	FDelegateHandle AddStatic(ArgTypes&&... Args) { return Add(FDelegate::CreateStatic(std::forward<ArgTypes>(Args)...)); }
	template <typename... ArgTypes>
	FDelegateHandle AddRaw(ArgTypes&&... Args) { return Add(FDelegate::CreateRaw(std::forward<ArgTypes>(Args)...)); }
	template <typename... ArgTypes>
	FDelegateHandle AddSP(ArgTypes&&... Args) { return Add(FDelegate::CreateSP(std::forward<ArgTypes>(Args)...)); }
	template <typename... ArgTypes>
	FDelegateHandle AddThreadSafeSP(ArgTypes&&... Args) { return Add(FDelegate::CreateSP(std::forward<ArgTypes>(Args)...)); }
	template <typename... ArgTypes>
	FDelegateHandle AddSPLambda(ArgTypes&&... Args) { return Add(FDelegate::CreateSPLambda(std::forward<ArgTypes>(Args)...)); }
	template <typename... ArgTypes>
	FDelegateHandle AddUObject(ArgTypes&&... Args) { return Add(FDelegate::CreateUObject(std::forward<ArgTypes>(Args)...)); }
	// A function registered by name (see TDelegate::CreateUFunction); an invalid handle when it cannot be bound.
	template <typename UserClass>
	FDelegateHandle AddUFunction(UserClass* Object, const FName& FunctionName)
	{
		FDelegate Delegate = FDelegate::CreateUFunction(Object, FunctionName);
		return Delegate.GetBinding() ? Add(Delegate) : FDelegateHandle();
	}
	template <typename... ArgTypes>
	FDelegateHandle AddWeakLambda(ArgTypes&&... Args) { return Add(FDelegate::CreateWeakLambda(std::forward<ArgTypes>(Args)...)); }

	// True when the handle's listener was found (and removed).
	bool Remove(FDelegateHandle Handle)
	{
		if (!Handle.IsValid())
		{
			return false;
		}
		for (std::shared_ptr<const FBinding>& Entry : Entries)
		{
			if (Entry && Entry->Handle == Handle)
			{
				Entry.reset();
				Compact();
				return true;
			}
		}
		return false;
	}

	// Removes every listener bound to Object (Raw, SP, UObject, WeakLambda, dynamic); returns how many.
	int32 RemoveAll(const void* Object)
	{
		int32 NumRemoved = 0;
		if (Object == nullptr)
		{
			return 0;
		}
		for (std::shared_ptr<const FBinding>& Entry : Entries)
		{
			if (Entry && Entry->Object == Object)
			{
				Entry.reset();
				++NumRemoved;
			}
		}
		Compact();
		return NumRemoved;
	}

	void Clear()
	{
		for (std::shared_ptr<const FBinding>& Entry : Entries)
		{
			Entry.reset();
		}
		Compact();
	}

	// True when at least one listener is bound and alive.
	bool IsBound() const
	{
		for (const std::shared_ptr<const FBinding>& Entry : Entries)
		{
			if (Entry && Entry->IsAlive())
			{
				return true;
			}
		}
		return false;
	}

	bool IsBoundToObject(const void* Object) const
	{
		for (const std::shared_ptr<const FBinding>& Entry : Entries)
		{
			if (Entry && Object != nullptr && Entry->Object == Object)
			{
				return true;
			}
		}
		return false;
	}

	void Broadcast(ParamTypes... Params) const
	{
		++BroadcastDepth;
		const size_t NumAtStart = Entries.size();
		for (size_t Index = 0; Index < NumAtStart && Index < Entries.size(); ++Index)
		{
			// A local reference keeps the callable alive if the listener removes itself.
			const std::shared_ptr<const FBinding> Entry = Entries[Index];
			if (!Entry)
			{
				continue;
			}
			if (!Entry->IsAlive())
			{
				Entries[Index].reset();
				continue;
			}
			Entry->Invoke(Params...);
		}
		--BroadcastDepth;
		Compact();
	}

protected:
	// Dynamic delegates: the live entry for this object and function name, or null.
	const FBinding* FindDynamic(const void* Object, const char* FunctionName) const
	{
		for (const std::shared_ptr<const FBinding>& Entry : Entries)
		{
			if (Entry && Entry->Object == Object && KestruneDelegatePrivate::SameFunctionName(Entry->FunctionName, FunctionName))
			{
				return Entry.get();
			}
		}
		return nullptr;
	}

	bool RemoveDynamicEntry(const void* Object, const char* FunctionName)
	{
		for (std::shared_ptr<const FBinding>& Entry : Entries)
		{
			if (Entry && Entry->Object == Object && KestruneDelegatePrivate::SameFunctionName(Entry->FunctionName, FunctionName))
			{
				Entry.reset();
				Compact();
				return true;
			}
		}
		return false;
	}

private:
	void CopyFrom(const TMulticastDelegate& Other)
	{
		for (const std::shared_ptr<const FBinding>& Entry : Other.Entries)
		{
			if (Entry)
			{
				Entries.push_back(Entry);
			}
		}
	}

	// Erases emptied entries, but never while a broadcast walks the list.
	void Compact() const
	{
		if (BroadcastDepth == 0)
		{
			std::erase(Entries, nullptr);
		}
	}

	mutable std::vector<std::shared_ptr<const FBinding>> Entries;
	mutable int32 BroadcastDepth = 0;
};
