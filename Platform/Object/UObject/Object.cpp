/*
 * Creates, names, finds and destroys objects. ConstructObject reserves a name and a slot under one
 * mutex, then runs the class's factory with an initializer on a per-thread stack, from which
 * UObject's constructor takes its identity. A slot pairs the object with a serial number, so weak
 * pointers resolve without the lock and notice reuse. Objects marked as garbage stay in memory
 * until CollectGarbage, which spares rooted and strongly referenced objects with their outers. The
 * mutex is not recursive, so constructors, PostInitProperties and the destroy hooks run outside
 * it.
 */
#include "Object/UObject/Object.h"

#include "Object/Reflection/PropertyEditing.h"
#include "Object/UObject/Package.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/AssertionMacros.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/ObjectGlobalsPrivate.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogUObjectGlobals, Log, All);

namespace Kestrune::ObjectPrivate
{
	// Object stays null from AllocateSlot until UObject's constructor fills it in. Serial 0 marks
	// a free slot; real serials start at 1, so a weak pointer taken from an object does not match
	// a free slot.
	struct FObjectSlot
	{
		std::atomic<UObject*> Object{nullptr};
		std::atomic<int32> SerialNumber{0};
		// Mirrors the object's garbage flag, so that weak pointers never need to touch the object.
		std::atomic<bool> bGarbage{false};
	};

	// A name is unique only within its outer, so the same name may exist under two outers. A null
	// Outer stands for the root, where packages and the default objects of native classes live.
	struct FOuterNameKey
	{
		const UObject* Outer;
		uint32 Name;
		bool operator==(const FOuterNameKey&) const = default;
	};
	struct FOuterNameKeyHash
	{
		size_t operator()(const FOuterNameKey& Key) const
		{
			// The multiplication spreads the 32-bit name index over the whole word before it is
			// mixed with the pointer.
			return std::hash<const void*>()(Key.Outer) ^ (size_t(Key.Name) * 0x9e3779b97f4a7c15ull);
		}
	};

	// The global object list: slots addressed by index (stable, in fixed chunks so that readers never
	// see them move), the serial number of each slot's current object, and the names in use per outer.
	// Slot reads are lock-free; everything else is under Mutex.
	class FUObjectArray
	{
	public:
		// Capacity is 65,536 slots in each of 1,024 chunks, 67,108,864 in all. Index 70,000, for
		// example, is entry 4,464 of chunk 1.
		static constexpr int32 ChunkSize = 64 * 1024;
		static constexpr int32 MaxChunks = 1024;

		static FUObjectArray& Get()
		{
			// Never destroyed: objects still alive at exit stay reachable, and nothing runs
			// destructors of gameplay objects during static destruction.
			static FUObjectArray* Array = new FUObjectArray();
			return *Array;
		}

		// Reserves a slot and a fresh serial number. Mutex held.
		void AllocateSlot(int32& OutIndex, int32& OutSerial)
		{
			if (!FreeIndices.empty())
			{
				OutIndex = FreeIndices.back();
				FreeIndices.pop_back();
			}
			else
			{
				OutIndex = NumSlots.load(std::memory_order_relaxed);
				const int32 Chunk = OutIndex / ChunkSize;
				checkf(Chunk < MaxChunks, "The object list is full (%d objects)", OutIndex);
				if (Chunks[Chunk].load(std::memory_order_relaxed) == nullptr)
				{
					Chunks[Chunk].store(new FObjectSlot[ChunkSize], std::memory_order_release);
				}
				// Stored after the chunk pointer: a lock-free Find that sees the new count must
				// also see the chunk it leads to.
				NumSlots.store(OutIndex + 1, std::memory_order_release);
			}
			// A reused slot gets a new serial. If slot 5 held serial 12 and is handed out again
			// with serial 40, an old weak pointer (5, 12) no longer matches and reads as null.
			OutSerial = NextSerial++;
			FObjectSlot& Slot = At(OutIndex);
			Slot.bGarbage.store(false, std::memory_order_release);
			Slot.SerialNumber.store(OutSerial, std::memory_order_release);
		}

		// Mutex held.
		void FreeSlot(int32 Index)
		{
			// The chunk itself is kept, so a reader still holding this slot's address reads valid
			// memory.
			FObjectSlot& Slot = At(Index);
			Slot.Object.store(nullptr, std::memory_order_release);
			Slot.SerialNumber.store(0, std::memory_order_release);
			FreeIndices.push_back(Index);
		}

		// Needs no lock. Returns null for INDEX_NONE and for indices not handed out yet; the slot
		// it returns may be free, so callers still check the serial or the object.
		FObjectSlot* Find(int32 Index) const
		{
			if (Index < 0 || Index >= NumSlots.load(std::memory_order_acquire))
			{
				return nullptr;
			}
			FObjectSlot* Chunk = Chunks[Index / ChunkSize].load(std::memory_order_acquire);
			return Chunk ? &Chunk[Index % ChunkSize] : nullptr;
		}

		// Does no range check and loads relaxed: it is for callers that hold Mutex and have a
		// valid index.
		FObjectSlot& At(int32 Index) { return Chunks[Index / ChunkSize].load(std::memory_order_relaxed)[Index % ChunkSize]; }

		// Every registered object (fully constructed or not). Mutex held.
		template <typename FunctionType>
		void ForEachObject(FunctionType&& Function)
		{
			// Function runs with Mutex held, so it must not create or delete objects or look them
			// up by name. Free slots and slots whose constructor has not started are skipped.
			const int32 Count = NumSlots.load(std::memory_order_relaxed);
			for (int32 Index = 0; Index < Count; ++Index)
			{
				if (UObject* Object = At(Index).Object.load(std::memory_order_acquire))
				{
					Function(Object);
				}
			}
		}

		static void SetInternalIndex(UObject* Object, int32 Index) { Object->InternalIndex = Index; }
		static void AddInternalFlags(UObject* Object, EInternalObjectFlags Flags)
		{
			Object->InternalFlags.fetch_or(uint32(Flags), std::memory_order_acq_rel);
		}
		static int32 GetStrongRefCount(const UObject* Object) { return Object->StrongRefCount.load(std::memory_order_relaxed); }

		std::mutex Mutex;
		// Name per outer -> object; null while the object is being constructed (the name is taken).
		std::unordered_map<FOuterNameKey, UObject*, FOuterNameKeyHash> Names;
		// Next automatic name number per (outer, class name).
		std::unordered_map<FOuterNameKey, int32, FOuterNameKeyHash> NameCounters;
		// Counts objects whose constructors have finished; a reserved slot does not count yet.
		int32 LiveObjects = 0;

	private:
		FUObjectArray() = default;

		std::atomic<FObjectSlot*> Chunks[MaxChunks] = {};
		std::atomic<int32> NumSlots{0};
		std::vector<int32> FreeIndices;
		int32 NextSerial = 1;
	};

	// The initializers of the objects being constructed on this thread, innermost last.
	struct FObjectConstructionContext
	{
		static std::vector<FObjectInitializer*>& Stack()
		{
			thread_local std::vector<FObjectInitializer*> Initializers;
			return Initializers;
		}
		static FObjectInitializer MakeInitializer(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags, int32 Index,
			int32 Serial)
		{
			FObjectInitializer Initializer;
			Initializer.Class = Class;
			Initializer.Outer = Outer;
			Initializer.Name = Name;
			Initializer.Flags = Flags;
			Initializer.ObjectIndex = Index;
			Initializer.SerialNumber = Serial;
			return Initializer;
		}
		static UObject* GetObject(const FObjectInitializer& Initializer) { return Initializer.Object; }
	};

	// A null object counts as no match, so callers need no check of their own.
	bool IsChildOfClass(const UObject* Object, const UClass* Class)
	{
		return Object != nullptr && Object->GetClass() != nullptr && Object->GetClass()->IsChildOf(Class);
	}

	const UClass* ClassOf(const UObject* Object) { return Object ? Object->GetClass() : nullptr; }

	bool IsChildClass(const UClass* Class, const UClass* Base) { return Class != nullptr && Class->IsChildOf(Base); }

	UObject* DefaultObjectOf(const UClass* Class) { return Class ? Class->GetDefaultObject() : nullptr; }

	void LogClassMismatch(const UClass* Class, const UClass* Expected)
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: class %s is not a %s; no object was made"),
			Class ? *Class->GetCppName() : TEXT("None"), Expected ? *Expected->GetCppName() : TEXT("None"));
	}

	void CastCheckedFailed(const UObject* Object, const UClass* Class)
	{
		if (Object == nullptr)
		{
			checkf(false, "CastChecked to %s: the object is null", Class ? *Class->GetCppName() : TEXT("None"));
		}
		checkf(false, "CastChecked: %s is not a %s", *Object->GetFullName(), Class ? *Class->GetCppName() : TEXT("None"));
		std::abort();
	}

	void CastCheckedFailedInterface(const UObject* Object)
	{
		checkf(false, "CastChecked to an interface failed for %s", Object ? *Object->GetFullName() : TEXT("a null object"));
		// Ends the program even if checkf returns, so a caller cannot go on with a failed cast.
		std::abort();
	}

	namespace
	{
		// Dot and colon are what StaticFindObject splits paths at, and the slash separates the
		// segments of a package name; an object name holding one of them would make its path
		// ambiguous.
		bool IsForbiddenNameCharacter(char Character)
		{
			switch (Character)
			{
			case '.':
			case ':':
			case '/':
			case '\\':
			case '"':
			case '\'':
			case ',':
			case ' ':
			case '\t':
			case '\r':
			case '\n':
				return true;
			default:
				return false;
			}
		}

		// Walks the segments between slashes. "/Game/A" gives "Game" and "A" and passes;
		// "/Game//A" gives an empty second segment and fails. OutReason may be null and is written
		// only on failure.
		bool IsValidPackageName(const FString& Name, FString* OutReason)
		{
			const std::string_view Text = Name.ToView();
			if (Text.size() < 2 || Text[0] != '/' || Text.back() == '/')
			{
				if (OutReason)
				{
					*OutReason = TEXT("a package name is a path like /Game/Folder/Name");
				}
				return false;
			}
			size_t Start = 1;
			while (Start <= Text.size())
			{
				const size_t End = std::min(Text.find('/', Start), Text.size());
				const std::string_view Segment = Text.substr(Start, End - Start);
				if (Segment.empty() || Segment == "." || Segment == "..")
				{
					if (OutReason)
					{
						*OutReason = TEXT("a package name has no empty, '.' or '..' segments");
					}
					return false;
				}
				for (char Character : Segment)
				{
					if (Character != '/' && IsForbiddenNameCharacter(Character))
					{
						if (OutReason)
						{
							*OutReason = FString::Printf(TEXT("'%c' is not allowed in a package name"), Character);
						}
						return false;
					}
				}
				Start = End + 1;
			}
			return true;
		}

		// Needs Mutex held, as it reads and changes both maps. Numbering starts at 0 for each
		// outer and class name and skips names in use: if Actor_0 was taken by hand, the first
		// automatic name is Actor_1. The counter does not go back when an object dies, so later
		// calls need not search from 0 again.
		FString MakeUniqueName(FUObjectArray& Array, const UObject* Outer, const UClass* Class)
		{
			const FString Base = Class->GetName();
			int32& Counter = Array.NameCounters[FOuterNameKey{Outer, Class->GetFName().GetComparisonIndex()}];
			for (;;)
			{
				const FString Candidate = FString::Printf(TEXT("%s_%d"), *Base, Counter++);
				const FName CandidateName(Candidate);
				if (Array.Names.find(FOuterNameKey{Outer, CandidateName.GetComparisonIndex()}) == Array.Names.end())
				{
					return Candidate;
				}
			}
		}

		// Registers, constructs and initialises one object. Null with an error logged when refused.
		UObject* ConstructObject(const FStaticConstructObjectParameters& Params, bool bDefaultObject)
		{
			UClass* Class = const_cast<UClass*>(Params.Class);
			if (Class == nullptr)
			{
				UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: no class given; no object was made"));
				return nullptr;
			}
			// A default object is allowed for an abstract class as long as it has a factory;
			// ordinary objects are not.
			if (Class->GetFactory() == nullptr || (!bDefaultObject && Class->HasAnyClassFlags(CLASS_Abstract)))
			{
				UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: class %s is abstract; no object was made"), *Class->GetCppName());
				return nullptr;
			}
			UObject* Outer = Params.Outer;
			// Packages and default objects may have no outer. The exception for packages also
			// matters for the transient package, whose own creation would otherwise ask for the
			// transient package again.
			const bool bIsPackage = Class->IsChildOf(UPackage::StaticClass());
			if (Outer == nullptr && !bIsPackage && !bDefaultObject)
			{
				Outer = GetTransientPackage();
			}
			// The collector chooses what goes before it calls BeginDestroy, so an object made
			// inside a dying outer at that point would be left with a dangling outer.
			if (Outer != nullptr && Outer->HasBegunDestroy())
			{
				UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: outer %s is being destroyed; no %s was made"),
					*Outer->GetPathName(), *Class->GetCppName());
				return nullptr;
			}

			FUObjectArray& Array = FUObjectArray::Get();
			FName Name = Params.Name;
			int32 Index = INDEX_NONE;
			int32 Serial = 0;
			{
				// Checking the name and reserving it happen under one lock, so two threads cannot
				// both get the same name in the same outer.
				std::lock_guard<std::mutex> Lock(Array.Mutex);
				if (Name.IsNone())
				{
					Name = FName(MakeUniqueName(Array, Outer, Class));
				}
				else if (!bDefaultObject)
				{
					FString Reason;
					const FString NameString = Name.ToString();
					if (!(bIsPackage ? IsValidPackageName(NameString, &Reason) : IsValidObjectName(NameString, &Reason)))
					{
						UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: \"%s\" is not a valid object name (%s); no %s was made"),
							*NameString, *Reason, *Class->GetCppName());
						return nullptr;
					}
				}
				const FOuterNameKey Key{Outer, Name.GetComparisonIndex()};
				if (Array.Names.find(Key) != Array.Names.end())
				{
					UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: an object named %s already exists in %s; no %s was made"),
						*Name.ToString(), Outer ? *Outer->GetPathName() : TEXT("the root"), *Class->GetCppName());
					return nullptr;
				}
				// The null value reserves the name while the constructor runs. StaticFindObject
				// treats such an entry as not found, so other threads do not get a half-built
				// object by name.
				Array.Names.emplace(Key, nullptr);
				Array.AllocateSlot(Index, Serial);
			}

			EObjectFlags Flags = Params.SetFlags;
			if (bDefaultObject)
			{
				Flags |= RF_ClassDefaultObject | RF_ArchetypeObject | RF_Public;
			}
			FObjectInitializer Initializer =
				FObjectConstructionContext::MakeInitializer(Class, Outer, Name, Flags, Index, Serial);
			std::vector<FObjectInitializer*>& Stack = FObjectConstructionContext::Stack();
			// A constructor may create further objects. Each nested call pushes its own
			// initializer and pops it again, so the last entry belongs to the innermost object.
			// The lock is released by now, which lets those nested calls take it.
			Stack.push_back(&Initializer);
			UObject* Object = Class->GetFactory()();
			Stack.pop_back();
			// UObject's constructor recorded its own address in the initializer. A different
			// address here means that the factory returned some other object, or built none with
			// this initializer.
			checkf(FObjectConstructionContext::GetObject(Initializer) == Object,
				"NewObject: the constructor of %s did not construct the object it was asked for", *Class->GetCppName());

			{
				// From here on the object can be found by name and is counted.
				std::lock_guard<std::mutex> Lock(Array.Mutex);
				Array.Names[FOuterNameKey{Outer, Name.GetComparisonIndex()}] = Object;
				++Array.LiveObjects;
			}
			if (bDefaultObject)
			{
				// Rooted so that the collector keeps the default object and, through its outer
				// chain, the package of a content class.
				FUObjectArray::AddInternalFlags(Object, EInternalObjectFlags::RootSet);
			}
			// Class values go in before PostInitProperties, so that the hook sees the object with
			// them applied.
			Class->InitializeNewObject(Object, bDefaultObject);
			Object->PostInitProperties();
			return Object;
		}

		// Counts the outers above an object: 0 for a package, 1 for an asset in it, 2 for a
		// subobject of that asset.
		int32 OuterDepth(const UObject* Object)
		{
			int32 Depth = 0;
			for (const UObject* Outer = Object->GetOuter(); Outer; Outer = Outer->GetOuter())
			{
				++Depth;
			}
			return Depth;
		}
	}

	// Names the object "Default__" plus the class name. A native class passes no outer, so its
	// default object sits at the root and not in a package.
	UObject* ConstructDefaultObject(UClass* Class)
	{
		FStaticConstructObjectParameters Params;
		Params.Class = Class;
		Params.Name = FName(FString(TEXT("Default__")) + Class->GetName());
		if (Class->IsContentClass())
		{
			// As the engine's: "/Game/Folder/Name.Default__Name_C".
			Params.Outer = CreatePackage(Class->GetPackageName());
		}
		return ConstructObject(Params, true);
	}

	// Does not trace references: an object that is neither garbage nor inside a garbage outer
	// stays, even if nothing points to it. The work goes in stages: take a list, decide, run the
	// destroy hooks, take the objects out of the tables, delete. Returns the number of objects
	// deleted.
	int32 CollectGarbageInternal()
	{
		FUObjectArray& Array = FUObjectArray::Get();
		std::vector<UObject*> Objects;
		{
			std::lock_guard<std::mutex> Lock(Array.Mutex);
			Array.ForEachObject([&Objects](UObject* Object) { Objects.push_back(Object); });
		}

		// Rooted objects and their outers stay.
		std::unordered_set<const UObject*> Kept;
		for (UObject* Object : Objects)
		{
			if (Object->IsRooted() || FUObjectArray::GetStrongRefCount(Object) > 0)
			{
				// Stops at the first object already in Kept, because its outers were added along
				// with it. An outer marked as garbage therefore survives as long as something
				// inside it is rooted or strongly referenced.
				for (const UObject* Current = Object; Current && Kept.insert(Current).second; Current = Current->GetOuter())
				{
				}
			}
		}
		// An object goes when it is not kept and it is garbage or its outer goes.
		std::unordered_map<const UObject*, bool> Decided;
		// Decides through the outer chain and remembers each answer, so that shared outers are
		// judged once. With a garbage asset A holding B, and B holding C, asking about C recurses
		// to A and all three go; if C is rooted, all three are in Kept and stay.
		auto Goes = [&](auto& Self, const UObject* Object) -> bool {
			if (Object == nullptr)
			{
				return false;
			}
			const auto It = Decided.find(Object);
			if (It != Decided.end())
			{
				return It->second;
			}
			const bool bGoes = !Kept.contains(Object) && (Object->IsGarbage() || Self(Self, Object->GetOuter()));
			Decided.emplace(Object, bGoes);
			return bGoes;
		};
		std::vector<UObject*> Doomed;
		for (UObject* Object : Objects)
		{
			if (Goes(Goes, Object))
			{
				Doomed.push_back(Object);
			}
		}
		if (Doomed.empty())
		{
			return 0;
		}
		// Inner objects first, so that an outer is intact while its inners are destroyed.
		std::sort(Doomed.begin(), Doomed.end(), [](const UObject* A, const UObject* B) {
			// Compares the deepest first and, at equal depth, the oldest first by serial number,
			// which makes the order of destruction repeatable.
			const int32 DepthA = OuterDepth(A);
			const int32 DepthB = OuterDepth(B);
			return DepthA != DepthB ? DepthA > DepthB : A->GetSerialNumber() < B->GetSerialNumber();
		});

		// Two full passes: every doomed object has had its BeginDestroy before the first
		// FinishDestroy runs. The hooks run without the lock, so they may look up objects.
		for (UObject* Object : Doomed)
		{
			Object->ConditionalBeginDestroy();
		}
		for (UObject* Object : Doomed)
		{
			Object->ConditionalFinishDestroy();
		}
		{
			// Once this block ends, neither a name lookup nor a weak pointer finds these objects,
			// though their memory is still there.
			std::lock_guard<std::mutex> Lock(Array.Mutex);
			for (UObject* Object : Doomed)
			{
				Array.Names.erase(FOuterNameKey{Object->GetOuter(), Object->GetFName().GetComparisonIndex()});
				// Counters are keyed by the outer's address. A new object may get the same address
				// later and must not take over the old numbering.
				std::erase_if(Array.NameCounters, [Object](const auto& Entry) { return Entry.first.Outer == Object; });
				Array.FreeSlot(Object->GetUniqueID());
				// Comes after FreeSlot, which still needs the index. INDEX_NONE tells the
				// destructor that the object is already out of the list; otherwise it would free
				// the slot a second time.
				FUObjectArray::SetInternalIndex(Object, INDEX_NONE);
				--Array.LiveObjects;
			}
		}
		// Runs outside the lock, since destructors may themselves call functions that take it.
		for (UObject* Object : Doomed)
		{
			delete Object;
		}
		return int32(Doomed.size());
	}
}

using namespace Kestrune::ObjectPrivate;

// ---- FObjectInitializer -------------------------------------------------------------------------

const FObjectInitializer& FObjectInitializer::Get()
{
	// Returns the innermost initializer. The reference is good only while that object's
	// constructor runs, as the initializer is a local variable of ConstructObject.
	std::vector<FObjectInitializer*>& Stack = FObjectConstructionContext::Stack();
	checkf(!Stack.empty(), "FObjectInitializer::Get: no object is being constructed on this thread (use NewObject)");
	return *Stack.back();
}

// ---- UObject ------------------------------------------------------------------------------------

UObject::UObject()
{
	// Lets a class without an initializer parameter be constructed: the identity comes from the
	// top of this thread's stack.
	std::vector<FObjectInitializer*>& Stack = FObjectConstructionContext::Stack();
	checkf(!Stack.empty(), "UObjects are made with NewObject, never directly");
	InitFromInitializer(*Stack.back());
}

UObject::UObject(const FObjectInitializer& ObjectInitializer)
{
	InitFromInitializer(ObjectInitializer);
}

void UObject::InitFromInitializer(const FObjectInitializer& ObjectInitializer)
{
	// An initializer serves exactly one object. This catches a UObject declared as a member or
	// local variable inside another object's constructor, which would find the outer object's
	// initializer already used.
	checkf(ObjectInitializer.Object == nullptr, "UObjects are made with NewObject, never directly (%s)",
		*ObjectInitializer.Name.ToString());
	ObjectInitializer.Object = this;
	ClassPrivate = ObjectInitializer.Class;
	OuterPrivate = ObjectInitializer.Outer;
	NamePrivate = ObjectInitializer.Name;
	ObjectFlags.store(uint32(ObjectInitializer.Flags), std::memory_order_relaxed);
	InternalIndex = ObjectInitializer.ObjectIndex;
	SerialNumber = ObjectInitializer.SerialNumber;
	// Published now so that weak pointers made inside constructors work.
	if (FObjectSlot* Slot = FUObjectArray::Get().Find(InternalIndex))
	{
		Slot->Object.store(this, std::memory_order_release);
	}
}

UObject::~UObject()
{
	// The collector sets the index to INDEX_NONE before it deletes, so its objects skip this block
	// and the mutex.
	if (InternalIndex != INDEX_NONE)
	{
		// Deleted outside garbage collection: take it out of the list so that nothing finds it.
		FUObjectArray& Array = FUObjectArray::Get();
		std::lock_guard<std::mutex> Lock(Array.Mutex);
		Array.Names.erase(FOuterNameKey{OuterPrivate, NamePrivate.GetComparisonIndex()});
		Array.FreeSlot(InternalIndex);
		--Array.LiveObjects;
		InternalIndex = INDEX_NONE;
	}
}

// Built by hand as the root of the class tree, with a null super class and its own package name in
// place of the program's default one. The static local makes the first call thread-safe.
UClass* UObject::StaticClass()
{
	static UClass* const Class = []() {
		UClass* NewClass = Kestrune::ReflectionPrivate::NewClass(TEXT("UObject"), nullptr,
			&Kestrune::ReflectionPrivate::ConstructObject<UObject>);
		NewClass->SetPackageName(TEXT("CoreUObject"));
		Kestrune::ReflectionPrivate::FinishClass(NewClass);
		return NewClass;
	}();
	return Class;
}

FString UObject::GetName() const
{
	return NamePrivate.ToString();
}

// Builds the path from the outermost object down. The colon appears only where the outer is an
// asset directly inside a package: for Inner in Sub in Asset in /Game/P the result is
// "/Game/P.Asset:Sub.Inner".
FString UObject::GetPathName() const
{
	if (OuterPrivate == nullptr)
	{
		return NamePrivate.ToString();
	}
	FString Path = OuterPrivate->GetPathName();
	const UObject* OuterOuter = OuterPrivate->GetOuter();
	const bool bSubobjectOfAsset = OuterOuter != nullptr && !OuterPrivate->IsA<UPackage>() && OuterOuter->IsA<UPackage>();
	Path += bSubobjectOfAsset ? TEXT(":") : TEXT(".");
	Path += NamePrivate.ToString();
	return Path;
}

FString UObject::GetFullName() const
{
	return FString::Printf(TEXT("%s %s"), ClassPrivate ? *ClassPrivate->GetName() : TEXT("None"), *GetPathName());
}

// Returns the nearest matching outer. The search starts at the outer, so the object itself is not
// considered.
UObject* UObject::GetTypedOuter(const UClass* Class) const
{
	for (UObject* Outer = OuterPrivate; Outer; Outer = Outer->GetOuter())
	{
		if (Outer->IsA(Class))
		{
			return Outer;
		}
	}
	return nullptr;
}

// Checks the whole outer chain, not just the direct outer. An object is not in itself, and a null
// SomeOuter gives false.
bool UObject::IsIn(const UObject* SomeOuter) const
{
	for (const UObject* Outer = OuterPrivate; Outer; Outer = Outer->GetOuter())
	{
		if (Outer == SomeOuter)
		{
			return true;
		}
	}
	return false;
}

bool UObject::IsA(const UClass* SomeBase) const
{
	return ClassPrivate != nullptr && ClassPrivate->IsChildOf(SomeBase);
}

const FClassFunction* UObject::FindFunction(FName FunctionName) const
{
	return ClassPrivate ? ClassPrivate->FindFunctionByName(FunctionName) : nullptr;
}

bool UObject::IsFunctionImplementedInScript(FName FunctionName) const
{
	return ClassPrivate != nullptr && ClassPrivate->IsFunctionImplementedInScript(FunctionName);
}

// Passes the question up the outer chain; this implementation answers null for an object without
// an outer.
UWorld* UObject::GetWorld() const
{
	return OuterPrivate ? OuterPrivate->GetWorld() : nullptr;
}

EDataValidationResult UObject::IsDataValid(FDataValidationContext& Context) const
{
	return EDataValidationResult::NotValidated;
}

// Hides the object from default weak pointer reads and from lookups at once, but frees nothing.
// Until the next collection ClearGarbage can undo it. Default objects are refused.
void UObject::MarkAsGarbage()
{
	if (!ensureMsgf(!HasAnyFlags(RF_ClassDefaultObject), "%s: a class default object cannot be marked as garbage", *GetFullName()))
	{
		return;
	}
	InternalFlags.fetch_or(uint32(EInternalObjectFlags::Garbage), std::memory_order_acq_rel);
	// Find returns null when the object has already left the list, and then there is no slot to
	// update.
	if (FObjectSlot* Slot = FUObjectArray::Get().Find(InternalIndex))
	{
		Slot->bGarbage.store(true, std::memory_order_release);
	}
}

void UObject::ClearGarbage()
{
	InternalFlags.fetch_and(~uint32(EInternalObjectFlags::Garbage), std::memory_order_acq_rel);
	if (FObjectSlot* Slot = FUObjectArray::Get().Find(InternalIndex))
	{
		Slot->bGarbage.store(false, std::memory_order_release);
	}
}

void UObject::AddToRoot()
{
	InternalFlags.fetch_or(uint32(EInternalObjectFlags::RootSet), std::memory_order_acq_rel);
}

// Ignored for default objects, which have to stay rooted while their class exists.
void UObject::RemoveFromRoot()
{
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return;
	}
	InternalFlags.fetch_and(~uint32(EInternalObjectFlags::RootSet), std::memory_order_acq_rel);
}

bool UObject::IsRooted() const
{
	// Only AddToRoot roots an object, as in the engine; strong pointers keep it alive without rooting it
	// (the collector honours both).
	return HasInternal(EInternalObjectFlags::RootSet);
}

// The flag is set before the hook runs, so a call made from within BeginDestroy returns false and
// does not recurse.
bool UObject::ConditionalBeginDestroy()
{
	if (HasAnyFlags(RF_BeginDestroyed))
	{
		return false;
	}
	SetFlags(RF_BeginDestroyed);
	BeginDestroy();
	return true;
}

// Uses its own flag, so each of the two stages runs at most once per object.
bool UObject::ConditionalFinishDestroy()
{
	if (HasAnyFlags(RF_FinishDestroyed))
	{
		return false;
	}
	SetFlags(RF_FinishDestroyed);
	FinishDestroy();
	return true;
}

// ---- FWeakObjectPtr -----------------------------------------------------------------------------

FWeakObjectPtr& FWeakObjectPtr::operator=(const UObject* Object)
{
	// Works inside constructors too, since UObject's constructor sets index and serial first. An
	// object already taken out of the list has INDEX_NONE and resets the pointer.
	if (Object != nullptr && Object->GetUniqueID() != INDEX_NONE)
	{
		ObjectIndex = Object->GetUniqueID();
		ObjectSerialNumber = Object->GetSerialNumber();
	}
	else
	{
		Reset();
	}
	return *this;
}

UObject* FWeakObjectPtr::Get(bool bEvenIfGarbage) const
{
	if (ObjectIndex == INDEX_NONE)
	{
		return nullptr;
	}
	const FObjectSlot* Slot = FUObjectArray::Get().Find(ObjectIndex);
	if (Slot == nullptr)
	{
		return nullptr;
	}
	// Serial, object, garbage flag, serial again: a slot freed or reused in between reads as gone.
	if (Slot->SerialNumber.load(std::memory_order_acquire) != ObjectSerialNumber)
	{
		return nullptr;
	}
	UObject* Object = Slot->Object.load(std::memory_order_acquire);
	const bool bGarbage = Slot->bGarbage.load(std::memory_order_acquire);
	if (Object == nullptr || Slot->SerialNumber.load(std::memory_order_acquire) != ObjectSerialNumber)
	{
		return nullptr;
	}
	if (!bEvenIfGarbage && bGarbage)
	{
		return nullptr;
	}
	return Object;
}

// A pointer that was never set is not stale; only one whose object can no longer be reached is.
// The argument is inverted for Get: bIncludingIfGarbage true means that a garbage object also
// counts as gone.
bool FWeakObjectPtr::IsStale(bool bIncludingIfGarbage) const
{
	return ObjectIndex != INDEX_NONE && Get(!bIncludingIfGarbage) == nullptr;
}

// ---- Globals ------------------------------------------------------------------------------------

UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params)
{
	return ConstructObject(Params, false);
}

// Rejects the text "None" in any case because it stands for the empty name. OutReason may be null.
bool IsValidObjectName(const FString& Name, FString* OutReason)
{
	if (Name.IsEmpty() || FName(Name).IsNone() || Name.Equals(TEXT("None"), ESearchCase::IgnoreCase))
	{
		if (OutReason)
		{
			*OutReason = TEXT("the name is empty or None");
		}
		return false;
	}
	for (char Character : Name.ToView())
	{
		if (IsForbiddenNameCharacter(Character))
		{
			if (OutReason)
			{
				*OutReason = FString::Printf(TEXT("'%c' is not allowed in an object name"), Character);
			}
			return false;
		}
	}
	return true;
}

// Follows a path name by name, each found object becoming the outer for the next step.
// "/Game/P.Asset:Sub" with a null Outer looks up "/Game/P" at the root, then Asset in it, then Sub
// in that. Dot and colon are treated alike. Returns null if a step fails, if the result is garbage
// or if its class does not fit.
UObject* StaticFindObject(const UClass* Class, UObject* Outer, const FString& NameOrPath, bool bExactClass)
{
	// Split "Package.Asset:Sub.Inner" (or, inside an outer, "Sub.Inner") into names.
	std::vector<std::string_view> Segments;
	std::string_view Text = NameOrPath.ToView();
	if (Text.empty())
	{
		return nullptr;
	}
	size_t Start = 0;
	for (size_t Index = 0; Index <= Text.size(); ++Index)
	{
		if (Index == Text.size() || Text[Index] == '.' || Text[Index] == ':')
		{
			Segments.push_back(Text.substr(Start, Index - Start));
			Start = Index + 1;
		}
	}
	FUObjectArray& Array = FUObjectArray::Get();
	std::lock_guard<std::mutex> Lock(Array.Mutex);
	const UObject* Current = Outer;
	UObject* Found = nullptr;
	for (const std::string_view Segment : Segments)
	{
		// Comes from two separators in a row, or one at the start or end, such as "A..B".
		if (Segment.empty())
		{
			return nullptr;
		}
		// FNAME_Find looks the name up without adding it. A name that was never created cannot
		// belong to an object, so None ends the search.
		const FName SegmentName(Segment, FNAME_Find);
		if (SegmentName.IsNone())
		{
			return nullptr;
		}
		// A null value means that the object is still being constructed.
		const auto It = Array.Names.find(FOuterNameKey{Current, SegmentName.GetComparisonIndex()});
		if (It == Array.Names.end() || It->second == nullptr)
		{
			return nullptr;
		}
		Found = It->second;
		Current = Found;
	}
	if (Found == nullptr || Found->IsGarbage())
	{
		return nullptr;
	}
	if (Class != nullptr && !(bExactClass ? Found->GetClass() == Class : Found->IsA(Class)))
	{
		return nullptr;
	}
	return Found;
}

// Appends to OutObjects without clearing it. A null Class matches every class, and garbage objects
// are left out.
void GetObjectsOfClass(const UClass* Class, TArray<UObject*>& OutObjects, bool bIncludeDerivedClasses, bool bIncludeDefaultObjects)
{
	std::vector<UObject*> Matches;
	{
		FUObjectArray& Array = FUObjectArray::Get();
		std::lock_guard<std::mutex> Lock(Array.Mutex);
		Array.ForEachObject([&](UObject* Object) {
			if (Object->IsGarbage() || (!bIncludeDefaultObjects && Object->HasAnyFlags(RF_ClassDefaultObject)))
			{
				return;
			}
			if (Class == nullptr || (bIncludeDerivedClasses ? Object->IsA(Class) : Object->GetClass() == Class))
			{
				Matches.push_back(Object);
			}
		});
	}
	// Slots are reused, so their order says little about age. Sorting by serial number gives the
	// order of creation.
	std::sort(Matches.begin(), Matches.end(), [](const UObject* A, const UObject* B) { return A->GetSerialNumber() < B->GetSerialNumber(); });
	for (UObject* Object : Matches)
	{
		OutObjects.Add(Object);
	}
}

// Unlike GetObjectsOfClass, this also returns garbage objects and default objects. With
// bIncludeNested it tests the whole outer chain, otherwise only the direct outer.
void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& OutObjects, bool bIncludeNested)
{
	std::vector<UObject*> Matches;
	{
		FUObjectArray& Array = FUObjectArray::Get();
		std::lock_guard<std::mutex> Lock(Array.Mutex);
		Array.ForEachObject([&](UObject* Object) {
			if (bIncludeNested ? Object->IsIn(Outer) : Object->GetOuter() == Outer)
			{
				Matches.push_back(Object);
			}
		});
	}
	std::sort(Matches.begin(), Matches.end(), [](const UObject* A, const UObject* B) { return A->GetSerialNumber() < B->GetSerialNumber(); });
	for (UObject* Object : Matches)
	{
		OutObjects.Add(Object);
	}
}

int32 CollectGarbage()
{
	return CollectGarbageInternal();
}

int32 GetNumObjects()
{
	FUObjectArray& Array = FUObjectArray::Get();
	std::lock_guard<std::mutex> Lock(Array.Mutex);
	return Array.LiveObjects;
}

// ---- Packages -----------------------------------------------------------------------------------

UPackage* CreatePackage(const FString& LongPackageName)
{
	FString Reason;
	if (!IsValidPackageName(LongPackageName, &Reason))
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("CreatePackage: \"%s\" is not a valid package name (%s)"), *LongPackageName, *Reason);
		return nullptr;
	}
	// Find-or-create must be one step, or two threads could both miss and one creation would fail.
	static std::mutex CreateMutex;
	std::lock_guard<std::mutex> Lock(CreateMutex);
	if (UPackage* Existing = FindObject<UPackage>(nullptr, LongPackageName, true))
	{
		return Existing;
	}
	return NewObject<UPackage>(nullptr, UPackage::StaticClass(), FName(LongPackageName));
}

UPackage* GetTransientPackage()
{
	static UPackage* const Package = []() {
		UPackage* Created = CreatePackage(TEXT("/Engine/Transient"));
		// Nothing else needs to hold this package, and the static pointer must stay valid, so it
		// is rooted.
		Created->AddToRoot();
		return Created;
	}();
	return Package;
}

void UObject::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	FCoreUObjectDelegates::OnObjectPropertyChanged.Broadcast(this, PropertyChangedEvent);
}

// Sends chain edits through PostEditChangeProperty, so listeners hear of them through the same
// delegate, once per edit.
void UObject::PostEditChangeChainProperty(FPropertyChangedChainEvent& PropertyChangedEvent)
{
	PostEditChangeProperty(PropertyChangedEvent);
}

// Climbs to the outermost object and casts it. A package returns itself; the default object of a
// native class has no package above it and gives null.
UPackage* UObject::GetPackage() const
{
	const UObject* Top = this;
	while (Top->GetOuter())
	{
		Top = Top->GetOuter();
	}
	return Cast<UPackage>(const_cast<UObject*>(Top));
}

// False means that the object is in no package, so nothing was marked.
bool UObject::MarkPackageDirty() const
{
	UPackage* Package = GetPackage();
	if (!Package)
	{
		return false;
	}
	Package->SetDirtyFlag(true);
	return true;
}
