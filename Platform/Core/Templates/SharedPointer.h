// Reference-counted pointers under their gameplay-code names, over std::shared_ptr/std::weak_ptr.
//
// Counting is always thread-safe (the ESPMode argument is accepted and ignored). TSharedRef is never
// null: building one from a null pointer stops the program. TSharedFromThis gives AsShared()/AsWeak()
// and, for derived classes, SharedThis(this). Custom deleters go through MakeShareable(Ptr, Deleter).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates/TypeHash.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

// Wraps the standard shared and weak pointers in types that convert into one another while sharing
// a single control block. Objects enter through MakeShared, or through MakeShareable, whose proxy
// becomes an owner on conversion. A TSharedRef turns into a TSharedPtr implicitly, but the way
// back is the explicit ToSharedRef, which stops the program on null. A TWeakPtr made from either
// keeps nothing alive and must be pinned before use. TSharedFromThis relies on the standard base
// class, which learns its owner when the first shared pointer is built, so ownership has to come
// before AsShared.
enum class ESPMode : uint8
{
	NotThreadSafe = 0,
	ThreadSafe = 1
};

// The default for Mode appears only on these declarations, because C++ forbids repeating it on the
// definitions below. Declaring all four first also lets the classes name one another.
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe> class TSharedRef;
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe> class TSharedPtr;
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe> class TWeakPtr;
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe> class TSharedFromThis;

namespace Kestrune::SharedPointerPrivate
{
	// Ends the program rather than throwing, so no caller ever goes on with a null reference.
	[[noreturn]] inline void NullSharedRef()
	{
		std::fprintf(stderr, "Fatal: TSharedRef built from a null pointer\n");
		std::fflush(stderr);
		std::abort();
	}

	// What MakeShareable returns: converts into a TSharedPtr or TSharedRef that takes ownership.
	template <typename ObjectType, typename DeleterType = std::default_delete<ObjectType>>
	struct TRawPtrProxy
	{
		// The proxy has no destructor and does not own the object. Ownership starts when it is
		// converted into a shared pointer, so a proxy that is dropped leaves the object undeleted.
		ObjectType* Object;
		DeleterType Deleter;
	};
}

template <typename ObjectType, ESPMode Mode>
class TSharedPtr
{
public:
	using ElementType = ObjectType;

	TSharedPtr() = default;
	TSharedPtr(std::nullptr_t) {}

	// Starts a new control block, so hand over a given raw pointer only once; a second owner built
	// from it would delete the object again. The deleter remembers OtherType, so a derived object
	// is destroyed correctly even if ObjectType has no virtual destructor.
	template <typename OtherType>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	explicit TSharedPtr(OtherType* Object) : Ptr(Object)
	{
	}

	// Implicit, so the result of MakeShareable can be returned or passed where a TSharedPtr is
	// expected. The deleter travels with the control block and is kept through later conversions.
	template <typename OtherType, typename DeleterType>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	TSharedPtr(Kestrune::SharedPointerPrivate::TRawPtrProxy<OtherType, DeleterType>&& Proxy)
		: Ptr(Proxy.Object, std::move(Proxy.Deleter))
	{
	}

	template <typename OtherType, ESPMode OtherMode>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	TSharedPtr(const TSharedPtr<OtherType, OtherMode>& Other) : Ptr(Other.Ptr)
	{
	}

	// Takes over the reference without touching the count and leaves Other null.
	template <typename OtherType, ESPMode OtherMode>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	TSharedPtr(TSharedPtr<OtherType, OtherMode>&& Other) : Ptr(std::move(Other.Ptr))
	{
	}

	// Implicit because it cannot fail: a TSharedRef always has an object to share.
	template <typename OtherType, ESPMode OtherMode>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	TSharedPtr(const TSharedRef<OtherType, OtherMode>& Other) : Ptr(Other.Ptr)
	{
	}

	// Aliasing: shares ownership with Owner but points at Object (a member of it, for example).
	template <typename OtherType, ESPMode OtherMode>
	TSharedPtr(const TSharedPtr<OtherType, OtherMode>& Owner, ObjectType* Object) : Ptr(Owner.Ptr, Object)
	{
	}

	explicit TSharedPtr(std::shared_ptr<ObjectType> InPtr) : Ptr(std::move(InPtr)) {}

	TSharedPtr(const TSharedPtr&) = default;
	TSharedPtr(TSharedPtr&&) noexcept = default;
	TSharedPtr& operator=(const TSharedPtr&) = default;
	TSharedPtr& operator=(TSharedPtr&&) noexcept = default;

	TSharedPtr& operator=(std::nullptr_t)
	{
		Ptr.reset();
		return *this;
	}

	template <typename OtherType, typename DeleterType>
	TSharedPtr& operator=(Kestrune::SharedPointerPrivate::TRawPtrProxy<OtherType, DeleterType>&& Proxy)
	{
		// The new owner is complete before the assignment lets go of the old object.
		Ptr = std::shared_ptr<ObjectType>(Proxy.Object, std::move(Proxy.Deleter));
		return *this;
	}

	// Copies the pointer, so this TSharedPtr keeps its own reference. Stops the program if it is
	// null; test IsValid first.
	[[nodiscard]] TSharedRef<ObjectType, Mode> ToSharedRef() const&
	{
		return TSharedRef<ObjectType, Mode>(Ptr);
	}

	// Chosen for temporaries and moved pointers: the reference is transferred, the count stays the
	// same and this pointer ends up null.
	[[nodiscard]] TSharedRef<ObjectType, Mode> ToSharedRef() &&
	{
		return TSharedRef<ObjectType, Mode>(std::move(Ptr));
	}

	[[nodiscard]] ObjectType* Get() const { return Ptr.get(); }
	[[nodiscard]] bool IsValid() const { return Ptr != nullptr; }
	explicit operator bool() const { return Ptr != nullptr; }
	// Neither this nor operator* checks for null; the caller must know the pointer is set.
	ObjectType* operator->() const { return Ptr.get(); }

	// A template so that TSharedPtr<void> still compiles: void& is not a valid type, and the
	// constraint removes the operator in that case.
	template <typename T = ObjectType>
		requires(!std::is_void_v<T>)
	T& operator*() const
	{
		return *Ptr;
	}

	void Reset() { Ptr.reset(); }
	// Counts shared owners only, not weak ones, and is 0 for a null pointer. With other threads
	// holding references the number may be out of date as soon as it is read.
	[[nodiscard]] int32 GetSharedReferenceCount() const { return static_cast<int32>(Ptr.use_count()); }
	// False for a null pointer, whose count is 0.
	[[nodiscard]] bool IsUnique() const { return Ptr.use_count() == 1; }

	// The standard pointer underneath, for code that talks to std APIs.
	[[nodiscard]] const std::shared_ptr<ObjectType>& ToStdPtr() const { return Ptr; }

	// Compares object addresses, not owners, so an aliasing pointer to a member differs from the
	// pointer to the whole object despite their common count.
	template <typename OtherType, ESPMode OtherMode>
	bool operator==(const TSharedPtr<OtherType, OtherMode>& Other) const
	{
		return Ptr == Other.Ptr;
	}
	template <typename OtherType, ESPMode OtherMode>
	bool operator==(const TSharedRef<OtherType, OtherMode>& Other) const
	{
		return Ptr == Other.Ptr;
	}
	bool operator==(std::nullptr_t) const { return Ptr == nullptr; }

	// Uses the same address that operator== compares, so equal pointers hash alike, and a
	// TSharedRef to the same object gives the same hash.
	friend uint32 GetTypeHash(const TSharedPtr& In) { return PointerHash(In.Ptr.get()); }

private:
	// Conversions read Ptr from other instantiations, which are unrelated classes to the compiler.
	template <typename, ESPMode> friend class TSharedPtr;
	template <typename, ESPMode> friend class TSharedRef;
	template <typename, ESPMode> friend class TWeakPtr;

	std::shared_ptr<ObjectType> Ptr;
};

template <typename ObjectType, ESPMode Mode>
class TSharedRef
{
public:
	using ElementType = ObjectType;

	// There is no default or nullptr constructor, so a class with a TSharedRef member has to
	// initialise it in its constructor.
	template <typename OtherType>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	explicit TSharedRef(OtherType* Object) : Ptr(Object)
	{
		CheckNotNull();
	}

	template <typename OtherType, typename DeleterType>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	TSharedRef(Kestrune::SharedPointerPrivate::TRawPtrProxy<OtherType, DeleterType>&& Proxy)
		: Ptr(Proxy.Object, std::move(Proxy.Deleter))
	{
		CheckNotNull();
	}

	// Needs no check: the source is never null, and converting a non-null pointer to a base keeps
	// it non-null.
	template <typename OtherType, ESPMode OtherMode>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	TSharedRef(const TSharedRef<OtherType, OtherMode>& Other) : Ptr(Other.Ptr)
	{
	}

	// Object may be null even though Owner is not, hence the check. Owner only keeps its own
	// object alive, so Object should live as long as that one does.
	template <typename OtherType, ESPMode OtherMode>
	TSharedRef(const TSharedRef<OtherType, OtherMode>& Owner, ObjectType* Object) : Ptr(Owner.Ptr, Object)
	{
		CheckNotNull();
	}

	explicit TSharedRef(std::shared_ptr<ObjectType> InPtr) : Ptr(std::move(InPtr)) { CheckNotNull(); }

	TSharedRef(const TSharedRef&) = default;
	TSharedRef& operator=(const TSharedRef&) = default;
	// A moved-from reference stays valid (it keeps its object): a TSharedRef is never null.
	TSharedRef(TSharedRef&& Other) noexcept : Ptr(Other.Ptr) {}
	// Copies instead of stealing, so the count goes up: a sole reference with count 1 becomes 2
	// until the moved-from one is destroyed, and IsUnique is false meanwhile.
	TSharedRef& operator=(TSharedRef&& Other) noexcept
	{
		Ptr = Other.Ptr;
		return *this;
	}

	[[nodiscard]] ObjectType& Get() const { return *Ptr; }
	ObjectType* operator->() const { return Ptr.get(); }
	ObjectType& operator*() const { return *Ptr; }
	[[nodiscard]] bool IsValid() const { return true; }
	[[nodiscard]] int32 GetSharedReferenceCount() const { return static_cast<int32>(Ptr.use_count()); }
	[[nodiscard]] bool IsUnique() const { return Ptr.use_count() == 1; }
	[[nodiscard]] TSharedPtr<ObjectType, Mode> ToSharedPtr() const { return TSharedPtr<ObjectType, Mode>(*this); }
	[[nodiscard]] TWeakPtr<ObjectType, Mode> ToWeakPtr() const { return TWeakPtr<ObjectType, Mode>(*this); }
	[[nodiscard]] const std::shared_ptr<ObjectType>& ToStdPtr() const { return Ptr; }

	template <typename OtherType, ESPMode OtherMode>
	bool operator==(const TSharedRef<OtherType, OtherMode>& Other) const
	{
		return Ptr == Other.Ptr;
	}
	template <typename OtherType, ESPMode OtherMode>
	bool operator==(const TSharedPtr<OtherType, OtherMode>& Other) const
	{
		return Ptr == Other.Ptr;
	}

	friend uint32 GetTypeHash(const TSharedRef& In) { return PointerHash(In.Ptr.get()); }

private:
	template <typename, ESPMode> friend class TSharedPtr;
	template <typename, ESPMode> friend class TSharedRef;
	template <typename, ESPMode> friend class TWeakPtr;

	// Runs in every constructor that can be handed a null pointer; this is what allows Get and the
	// operators to skip the test.
	void CheckNotNull() const
	{
		if (!Ptr)
		{
			Kestrune::SharedPointerPrivate::NullSharedRef();
		}
	}

	std::shared_ptr<ObjectType> Ptr;
};

template <typename ObjectType, ESPMode Mode>
class TWeakPtr
{
public:
	using ElementType = ObjectType;

	TWeakPtr() = default;
	TWeakPtr(std::nullptr_t) {}

	// Address is recorded while the shared pointer still holds the object, since it could not be
	// obtained once the object has expired.
	template <typename OtherType, ESPMode OtherMode>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	TWeakPtr(const TSharedPtr<OtherType, OtherMode>& Shared) : Ptr(Shared.Ptr), Address(Shared.Ptr.get())
	{
	}

	template <typename OtherType, ESPMode OtherMode>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	TWeakPtr(const TSharedRef<OtherType, OtherMode>& Shared) : Ptr(Shared.Ptr), Address(Shared.Ptr.get())
	{
	}

	template <typename OtherType, ESPMode OtherMode>
		requires std::is_convertible_v<OtherType*, ObjectType*>
	TWeakPtr(const TWeakPtr<OtherType, OtherMode>& Other) : Ptr(Other.Ptr), Address(Other.Address)
	{
	}

	// Address is read from the member Ptr, because InPtr has been moved from by then. This depends
	// on Ptr being declared before Address. An already expired InPtr gives a null Address.
	explicit TWeakPtr(std::weak_ptr<ObjectType> InPtr) : Ptr(std::move(InPtr)), Address(Ptr.lock().get()) {}

	TWeakPtr(const TWeakPtr&) = default;
	TWeakPtr(TWeakPtr&&) noexcept = default;
	TWeakPtr& operator=(const TWeakPtr&) = default;
	TWeakPtr& operator=(TWeakPtr&&) noexcept = default;

	TWeakPtr& operator=(std::nullptr_t)
	{
		Reset();
		return *this;
	}

	// Thread-safe: the object is either kept alive by the returned pointer or the result is null.
	[[nodiscard]] TSharedPtr<ObjectType, Mode> Pin() const { return TSharedPtr<ObjectType, Mode>(Ptr.lock()); }
	// A true result can be outdated at once if another thread drops the last reference. To use the
	// object, call Pin and test what it returns.
	[[nodiscard]] bool IsValid() const { return !Ptr.expired(); }
	// Clears both members, so the result equals a default-constructed weak pointer and hashes like
	// one.
	void Reset()
	{
		Ptr.reset();
		Address = nullptr;
	}

	// A dead weak pointer pins to null, so it matches only a null Other and not the address it
	// once had.
	[[nodiscard]] bool HasSameObject(const void* Other) const { return Pin().Get() == Other; }

	// Equal when made from the same owner and object, even after the object has died; so a dead weak
	// pointer can still be found and removed from a set or map.
	bool operator==(const TWeakPtr& Other) const
	{
		// Neither owner ordering before the other means one common control block. That tells a
		// dead object from a new one allocated at the same address; the Address test in turn
		// separates aliases under one owner.
		return Address == Other.Address && !Ptr.owner_before(Other.Ptr) && !Other.Ptr.owner_before(Ptr);
	}

	// Reused addresses may collide here; operator== then tells the entries apart.
	friend uint32 GetTypeHash(const TWeakPtr& In) { return PointerHash(In.Address); }

private:
	template <typename, ESPMode> friend class TWeakPtr;
	template <typename, ESPMode> friend class TSharedFromThis;

	std::weak_ptr<ObjectType> Ptr;
	// The object's address when this pointer was made: a hash key that does not change when it dies.
	// Never dereferenced.
	ObjectType* Address = nullptr;
};

// Base for objects that hand out shared pointers to themselves. The object must be owned by a shared
// pointer (MakeShared or MakeShareable) before AsShared is called.
template <typename ObjectType, ESPMode Mode>
class TSharedFromThis : public std::enable_shared_from_this<ObjectType>
{
public:
	// If no shared pointer owns the object, shared_from_this throws std::bad_weak_ptr. That
	// includes calls from the object's own constructor, which runs before any owner exists.
	[[nodiscard]] TSharedRef<ObjectType, Mode> AsShared()
	{
		return TSharedRef<ObjectType, Mode>(this->shared_from_this());
	}
	[[nodiscard]] TSharedRef<const ObjectType, Mode> AsShared() const
	{
		return TSharedRef<const ObjectType, Mode>(std::shared_ptr<const ObjectType>(this->shared_from_this()));
	}
	// Does not throw: without an owner it returns an empty weak pointer.
	[[nodiscard]] TWeakPtr<ObjectType, Mode> AsWeak()
	{
		return TWeakPtr<ObjectType, Mode>(this->weak_from_this());
	}
	[[nodiscard]] TWeakPtr<const ObjectType, Mode> AsWeak() const
	{
		return TWeakPtr<const ObjectType, Mode>(std::weak_ptr<const ObjectType>(this->weak_from_this()));
	}
	[[nodiscard]] bool DoesSharedInstanceExist() const { return !this->weak_from_this().expired(); }

protected:
	TSharedFromThis() = default;
	TSharedFromThis(const TSharedFromThis&) = default;
	// Assigning one object's value to another must not change which shared pointer owns it, so
	// nothing is copied.
	TSharedFromThis& operator=(const TSharedFromThis&) { return *this; }

	// For classes derived from ObjectType: a reference typed as the derived class.
	template <typename OtherType>
	[[nodiscard]] static TSharedRef<OtherType, Mode> SharedThis(OtherType* This)
	{
		// shared_from_this returns a pointer to ObjectType, so it is cast back down to the type of
		// This. The cast shares the existing control block instead of starting a second one.
		return TSharedRef<OtherType, Mode>(std::static_pointer_cast<OtherType>(This->shared_from_this()));
	}
	template <typename OtherType>
	[[nodiscard]] static TSharedRef<const OtherType, Mode> SharedThis(const OtherType* This)
	{
		return TSharedRef<const OtherType, Mode>(std::static_pointer_cast<const OtherType>(This->shared_from_this()));
	}
};

template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe, typename... ArgTypes>
[[nodiscard]] TSharedRef<ObjectType, Mode> MakeShared(ArgTypes&&... Args)
{
	// One allocation holds both the object and its counts. The object is destroyed with the last
	// shared reference, but its memory stays until the last weak pointer is gone too. ObjectType
	// needs a constructor that std::make_shared can reach; otherwise use MakeShareable.
	return TSharedRef<ObjectType, Mode>(std::make_shared<ObjectType>(std::forward<ArgTypes>(Args)...));
}

template <typename ObjectType>
[[nodiscard]] Kestrune::SharedPointerPrivate::TRawPtrProxy<ObjectType> MakeShareable(ObjectType* Object)
{
	return {Object, std::default_delete<ObjectType>()};
}

template <typename ObjectType, typename DeleterType>
[[nodiscard]] Kestrune::SharedPointerPrivate::TRawPtrProxy<ObjectType, DeleterType> MakeShareable(ObjectType* Object, DeleterType&& Deleter)
{
	return {Object, std::forward<DeleterType>(Deleter)};
}

// Unchecked downcast: the caller must know the object really is a To. A null input gives a null
// result, and the count is shared with In.
template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TSharedPtr<To, Mode> StaticCastSharedPtr(const TSharedPtr<From, Mode>& In)
{
	return TSharedPtr<To, Mode>(std::static_pointer_cast<To>(In.ToStdPtr()));
}

// Goes through the null check of the TSharedRef constructor again, which a valid In always passes.
template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TSharedRef<To, Mode> StaticCastSharedRef(const TSharedRef<From, Mode>& In)
{
	return TSharedRef<To, Mode>(std::static_pointer_cast<To>(In.ToStdPtr()));
}

// Removes const from the pointer type only; writing to an object that was itself created const is
// still undefined behaviour.
template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TSharedPtr<To, Mode> ConstCastSharedPtr(const TSharedPtr<From, Mode>& In)
{
	return TSharedPtr<To, Mode>(std::const_pointer_cast<To>(In.ToStdPtr()));
}

template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TSharedRef<To, Mode> ConstCastSharedRef(const TSharedRef<From, Mode>& In)
{
	return TSharedRef<To, Mode>(std::const_pointer_cast<To>(In.ToStdPtr()));
}
