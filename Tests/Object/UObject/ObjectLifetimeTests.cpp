/*
 * Exercises object creation, naming, lookup, default objects and garbage collection, and the weak
 * pointers and delegates that must notice when an object goes away. Most tests make a few objects,
 * mark some as garbage and then collect. Marking makes an object invalid at once, but its memory
 * goes only in CollectGarbage, and a root or strong pointer can delay that. The object table, the
 * default objects and the lifecycle event log outlive a single test, so tests clear the log or
 * collect what they marked to keep exact counts right.
 */
#include "Core/Delegates/Delegate.h"
#include "Core/Logging/LogCapture.h"
#include "Object/ObjectTestTypes.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/StrongObjectPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
	// Each test works inside its own package so that names never collide across tests.
	UPackage* MakeTestPackage(const TCHAR* Name)
	{
		// NamingA becomes /Temp/NamingA. CreatePackage returns an existing package for a known
		// path, so two tests passing the same name would share objects and name counters.
		UPackage* Package = CreatePackage(FString(TEXT("/Temp/")) + Name);
		// ASSERT_NE cannot be used here, because it returns without a value and this function must
		// return one.
		EXPECT_NE(Package, nullptr);
		return Package;
	}

	TEST(NewObject, AutomaticNamesCountPerOuterAndClass)
	{
		UPackage* A = MakeTestPackage(TEXT("NamingA"));
		UPackage* B = MakeTestPackage(TEXT("NamingB"));
		// The counter belongs to the pair of outer and class. In A the circles take 0 and 1, the
		// square starts again at 0, and so does the first circle in B.
		EXPECT_EQ(NewObject<UTestCircle>(A)->GetName(), FString(TEXT("TestCircle_0")));
		EXPECT_EQ(NewObject<UTestCircle>(A)->GetName(), FString(TEXT("TestCircle_1")));
		EXPECT_EQ(NewObject<UTestSquare>(A)->GetName(), FString(TEXT("TestSquare_0")));
		EXPECT_EQ(NewObject<UTestCircle>(B)->GetName(), FString(TEXT("TestCircle_0")));
		// An explicit name that looks automatic is skipped by the counter.
		ASSERT_NE(NewObject<UTestCircle>(A, TEXT("TestCircle_2")), nullptr);
		// The next number would be 2, but that name was just taken by hand, so the result is 3.
		EXPECT_EQ(NewObject<UTestCircle>(A)->GetName(), FString(TEXT("TestCircle_3")));
	}

	TEST(NewObject, RefusesTakenInvalidAndAbstract)
	{
		UPackage* Package = MakeTestPackage(TEXT("Refusals"));
		UTestCircle* First = NewObject<UTestCircle>(Package, TEXT("Wheel"));
		ASSERT_NE(First, nullptr);

		// The capture stays open for all the refusals below, and Contains searches everything
		// logged so far, so each check looks for a different text.
		FScopedLogCapture Capture(false);
		// Names are unique within an outer whatever the class: a Square cannot take the name Wheel
		// while a Circle has it.
		EXPECT_EQ(NewObject<UTestSquare>(Package, TEXT("Wheel")), nullptr);
		EXPECT_TRUE(Capture.Contains(TEXT("already exists")));

		// Dot, colon and slash separate the parts of an object path, so a name containing one
		// could not be told from a nested path. Spaces and quotes are refused as well.
		const TCHAR* BadNames[] = {TEXT("a.b"), TEXT("a:b"), TEXT("a/b"), TEXT("with space"), TEXT("quote\"")};
		for (const TCHAR* Bad : BadNames)
		{
			EXPECT_EQ(NewObject<UTestCircle>(Package, Bad), nullptr) << Bad;
		}
		EXPECT_EQ(NewObject<UTestAbstractShape>(Package), nullptr);
		EXPECT_TRUE(Capture.Contains(TEXT("abstract")));
		// The class passed at run time must derive from the template type. Square does not derive
		// from Circle, so nothing is made.
		EXPECT_EQ(NewObject<UTestCircle>(Package, UTestSquare::StaticClass()), nullptr);
		EXPECT_TRUE(Capture.Contains(TEXT("is not a UTestCircle")));
		// A concrete child of an abstract class can be made; a child class can be made through a base type.
		EXPECT_NE(NewObject<UTestConcreteFromAbstract>(Package), nullptr);
		UTestShape* AsShape = NewObject<UTestShape>(Package, UTestRing::StaticClass());
		ASSERT_NE(AsShape, nullptr);
		// The object gets the class passed in, and the template argument only sets the type of the
		// returned pointer.
		EXPECT_EQ(AsShape->GetClass(), UTestRing::StaticClass());
	}

	TEST(NewObject, OuterPathsAndLookup)
	{
		UPackage* Package = MakeTestPackage(TEXT("Folder/Asset"));
		UTestOwner* Asset = NewObject<UTestOwner>(Package, TEXT("Asset"));
		ASSERT_NE(Asset, nullptr);
		UTestCircle* Sub = NewObject<UTestCircle>(Asset, TEXT("Sub"));
		UTestCircle* Inner = NewObject<UTestCircle>(Sub, TEXT("Inner"));

		EXPECT_EQ(Asset->GetPathName(), FString(TEXT("/Temp/Folder/Asset.Asset")));
		// A dot follows the package, a colon comes before the first object inside the asset, and
		// deeper levels use dots again, which gives Asset.Asset:Sub.Inner.
		EXPECT_EQ(Sub->GetPathName(), FString(TEXT("/Temp/Folder/Asset.Asset:Sub")));
		EXPECT_EQ(Inner->GetPathName(), FString(TEXT("/Temp/Folder/Asset.Asset:Sub.Inner")));
		EXPECT_EQ(Inner->GetFullName(), FString(TEXT("TestCircle /Temp/Folder/Asset.Asset:Sub.Inner")));
		// GetTypedOuter climbs from Inner through Sub and Asset to the package and stops at the
		// first outer of the requested class.
		EXPECT_EQ(Inner->GetTypedOuter<UTestOwner>(), Asset);
		EXPECT_EQ(Inner->GetTypedOuter<UPackage>(), Package);
		EXPECT_TRUE(Inner->IsIn(Package));

		// With a null outer the text must be a full path. With an outer, as in the calls below, it
		// is relative to that object.
		EXPECT_EQ(StaticFindObject(nullptr, nullptr, TEXT("/Temp/Folder/Asset.Asset:Sub.Inner")), Inner);
		EXPECT_EQ(FindObject<UTestCircle>(nullptr, TEXT("/Temp/Folder/Asset.Asset:Sub")), Sub);
		EXPECT_EQ(FindObject<UTestCircle>(Asset, TEXT("Sub")), Sub);
		EXPECT_EQ(FindObject<UTestCircle>(Asset, TEXT("Sub.Inner")), Inner);
		// Sub exists, but it is a Circle, so the class filter turns it into a miss.
		EXPECT_EQ(FindObject<UTestSquare>(Asset, TEXT("Sub")), nullptr);
		// Sub is a Shape by inheritance. The final true asks for the exact class, so it is not
		// returned.
		EXPECT_EQ(StaticFindObject(UTestShape::StaticClass(), Asset, TEXT("Sub"), true), nullptr);
		EXPECT_EQ(FindObject<UTestCircle>(nullptr, TEXT("/Temp/Folder/Asset.Missing")), nullptr);
		// Creating a package that already exists hands back the same object, not a second one.
		EXPECT_EQ(CreatePackage(TEXT("/Temp/Folder/Asset")), Package);

		// Without an outer an object goes into the transient package.
		UTestCircle* Loose = NewObject<UTestCircle>();
		EXPECT_EQ(Loose->GetOuter(), GetTransientPackage());
		// Only the start is compared, because the number depends on how many circles other tests
		// have put in the shared transient package.
		EXPECT_TRUE(Loose->GetPathName().StartsWith(TEXT("/Engine/Transient.TestCircle_")));
	}

	TEST(NewObject, ConstructorSubobjectsAndLifecycleHooks)
	{
		UPackage* Package = MakeTestPackage(TEXT("Subobjects"));
		UTestOwner* Owner = NewObject<UTestOwner>(Package);
		// The subobject already exists when NewObject returns. An ASSERT is used because the next
		// lines go through the pointer.
		ASSERT_NE(Owner->Part.Get(), nullptr);
		EXPECT_EQ(Owner->Part->GetOuter(), Owner);
		EXPECT_EQ(Owner->Part->GetName(), FString(TEXT("Part")));
		EXPECT_TRUE(Owner->Part->HasAnyFlags(RF_DefaultSubObject));
		// The class default object has its own subobject, marked as a template.
		const UTestOwner* Default = GetDefault<UTestOwner>();
		ASSERT_NE(Default->Part.Get(), nullptr);
		// Sharing one part would let a change to an owner alter the defaults of the class.
		EXPECT_NE(Default->Part.Get(), Owner->Part.Get());
		EXPECT_TRUE(Default->Part->IsTemplate());

		// The log is shared by all objects of this class, so it is emptied before the one creation
		// that is to be counted.
		UTestLifecycle::Events().clear();
		UTestLifecycle* Object = NewObject<UTestLifecycle>(Package, TEXT("Hooked"));
		ASSERT_EQ(UTestLifecycle::Events().size(), 1u);
		// The hook wrote the name Hooked, so the object already has its final name when PostInit
		// runs.
		EXPECT_EQ(UTestLifecycle::Events()[0], FString(TEXT("Hooked:PostInit")));
		Object->MarkAsGarbage();
	}

	TEST(NewObjectDeathTest, DirectConstructionIsRefused)
	{
		// A local variable bypasses NewObject. The constructor must stop the program with a
		// message that names the right way.
		EXPECT_DEATH({ UTestCircle Stray; }, "NewObject");
	}

	TEST(DefaultObjects, OneDefaultObjectAcrossThreads)
	{
		// The class is used here first: every thread races to create its default object.
		std::vector<const UTestCountedDefault*> Seen(16, nullptr);
		std::vector<std::thread> Threads;
		for (size_t Index = 0; Index < Seen.size(); ++Index)
		{
			Threads.emplace_back([&Seen, Index]() { Seen[Index] = GetDefault<UTestCountedDefault>(); });
		}
		for (std::thread& Thread : Threads)
		{
			// Joining makes the writes of the threads visible here, so Seen may be read only after
			// this loop.
			Thread.join();
		}
		ASSERT_NE(Seen[0], nullptr);
		for (const UTestCountedDefault* Default : Seen)
		{
			EXPECT_EQ(Default, Seen[0]);
		}
		// Equal pointers alone would not show whether a losing thread built a second object and
		// threw it away. The constructor count does.
		EXPECT_EQ(UTestCountedDefault::DefaultConstructions().load(), 1);
		EXPECT_TRUE(Seen[0]->HasAnyFlags(RF_ClassDefaultObject));
		EXPECT_EQ(Seen[0]->GetName(), FString(TEXT("Default__TestCountedDefault")));
		EXPECT_EQ(GetMutableDefault<UTestCountedDefault>(), Seen[0]);
		EXPECT_EQ(UTestCountedDefault::StaticClass()->GetDefaultObject(false), Seen[0]);
	}

	TEST(DefaultObjects, SurviveGarbageCollectionAndRefuseGarbage)
	{
		UTestSquare* Default = GetMutableDefault<UTestSquare>();
		Default->MarkAsGarbage();
		// MarkAsGarbage has no effect on a class default object, so the collection below leaves it
		// at the same address.
		EXPECT_FALSE(Default->IsGarbage());
		CollectGarbage();
		EXPECT_EQ(GetMutableDefault<UTestSquare>(), Default);
		// An abstract class still has a default object although NewObject refuses to make
		// instances of it. An interface class has none.
		EXPECT_EQ(UTestAbstractShape::StaticClass()->GetDefaultObject() != nullptr, true);
		EXPECT_EQ(UTestGreeter::StaticClass()->GetDefaultObject(), nullptr);
	}

	TEST(GarbageCollection, GarbageIsInvalidAtOnceAndFreedByCollection)
	{
		UPackage* Package = MakeTestPackage(TEXT("Collect"));
		UTestCircle* Doomed = NewObject<UTestCircle>(Package, TEXT("Doomed"));
		UTestCircle* Kept = NewObject<UTestCircle>(Package, TEXT("Kept"));
		TWeakObjectPtr<UTestCircle> WeakDoomed(Doomed);
		TWeakObjectPtr<UTestCircle> WeakKept(Kept);

		EXPECT_TRUE(IsValid(Doomed));
		EXPECT_FALSE(IsValid(nullptr));
		Doomed->MarkAsGarbage();
		EXPECT_FALSE(IsValid(Doomed));
		EXPECT_EQ(WeakDoomed.Get(), nullptr);
		// Get hides a marked object, while Get(true) still returns it until it is freed. IsStale
		// follows the same split: true by default, but false when only freed objects are to count.
		EXPECT_EQ(WeakDoomed.Get(true), Doomed);
		EXPECT_TRUE(WeakDoomed.IsStale());
		EXPECT_FALSE(WeakDoomed.IsStale(false));
		// Lookup skips marked objects even while they still occupy memory.
		EXPECT_EQ(FindObject<UTestCircle>(Package, TEXT("Doomed")), nullptr);

		const int32 Before = GetNumObjects();
		EXPECT_GE(CollectGarbage(), 1);
		// Only Doomed may disappear, so the drop is exactly one. This needs no other garbage to be
		// pending when the test starts.
		EXPECT_EQ(GetNumObjects(), Before - 1);
		EXPECT_EQ(WeakDoomed.Get(true), nullptr);
		EXPECT_TRUE(WeakDoomed.IsStale(false));
		EXPECT_EQ(WeakKept.Get(), Kept);
		// The name is free again.
		EXPECT_NE(NewObject<UTestCircle>(Package, TEXT("Doomed")), nullptr);
	}

	TEST(GarbageCollection, OutersRootsAndStrongPointers)
	{
		UPackage* Package = MakeTestPackage(TEXT("Outers"));
		UTestCircle* Outer = NewObject<UTestCircle>(Package, TEXT("Outer"));
		UTestCircle* Inner = NewObject<UTestCircle>(Outer, TEXT("Inner"));
		UTestCircle* Rooted = NewObject<UTestCircle>(Package, TEXT("Rooted"));
		UTestCircle* Held = NewObject<UTestCircle>(Package, TEXT("Held"));
		UTestCircle* KeepsOuter = NewObject<UTestCircle>(Package, TEXT("KeepsOuter"));
		UTestCircle* RootedInner = NewObject<UTestCircle>(KeepsOuter, TEXT("RootedInner"));
		TWeakObjectPtr<UTestCircle> WeakInner(Inner);

		Rooted->AddToRoot();
		TStrongObjectPtr<UTestCircle> Strong(Held);
		// The root is set on the inner object only. Its outer, KeepsOuter, is marked below and
		// must survive because of it.
		RootedInner->AddToRoot();
		// Inner is not marked itself. It is there to show that it goes with Outer, the one object
		// here that nothing holds.
		for (UTestCircle* Object : {Outer, Rooted, Held, KeepsOuter})
		{
			Object->MarkAsGarbage();
		}
		CollectGarbage();

		// The inner object of a freed outer goes with it; roots, strong pointers and the outers of roots stay.
		EXPECT_TRUE(WeakInner.IsStale(false));
		EXPECT_EQ(FindObject<UTestCircle>(Package, TEXT("Rooted")), nullptr); // still garbage, so not found...
		EXPECT_EQ(TWeakObjectPtr<UTestCircle>(Rooted).Get(true), Rooted);   // ...but not freed
		EXPECT_EQ(TWeakObjectPtr<UTestCircle>(Held).Get(true), Held);
		EXPECT_EQ(TWeakObjectPtr<UTestCircle>(KeepsOuter).Get(true), KeepsOuter);
		EXPECT_EQ(RootedInner->GetOuter(), KeepsOuter);

		// The weak pointer is made while Held is still alive, because the raw pointer must not be
		// used after the next collection.
		TWeakObjectPtr<UTestCircle> WeakHeld(Held);
		Strong.Reset();
		// The mark from the loop above is still set, so taking away the root is enough for the
		// object to be freed.
		Rooted->RemoveFromRoot();
		TWeakObjectPtr<UTestCircle> WeakRooted(Rooted);
		CollectGarbage();
		EXPECT_TRUE(WeakHeld.IsStale(false));
		EXPECT_TRUE(WeakRooted.IsStale(false));
		// KeepsOuter is still marked too, so once this root is gone the last collection can take
		// both objects.
		RootedInner->RemoveFromRoot();
		RootedInner->MarkAsGarbage();
		CollectGarbage();
	}

	TEST(GarbageCollection, DestroyHooksRunInnerFirstBeforeAnyFree)
	{
		UPackage* Package = MakeTestPackage(TEXT("Hooks"));
		UTestLifecycle* Parent = NewObject<UTestLifecycle>(Package, TEXT("Parent"));
		NewObject<UTestLifecycle>(Parent, TEXT("Child"));
		// Dropped here are the PostInit entries of Parent and Child, so the log holds only what
		// destruction adds.
		UTestLifecycle::Events().clear();
		Parent->MarkAsGarbage();
		// The child was never marked but goes with its outer, which makes two. Garbage left by an
		// earlier test would raise this number.
		EXPECT_EQ(CollectGarbage(), 2);
		// All BeginDestroy calls come before the first FinishDestroy, and within each round the
		// inner object goes first. A BeginDestroy hook can therefore still reach its outer.
		const std::vector<FString> Expected = {TEXT("Child:BeginDestroy"), TEXT("Parent:BeginDestroy"), TEXT("Child:FinishDestroy"),
			TEXT("Parent:FinishDestroy")};
		EXPECT_EQ(UTestLifecycle::Events(), Expected);
	}

	TEST(GarbageCollection, ReusedSlotNeverRevivesStaleWeakPointer)
	{
		UPackage* Package = MakeTestPackage(TEXT("Reuse"));
		UTestCircle* Old = NewObject<UTestCircle>(Package);
		// The index is saved now, since Old must not be read after the collection.
		const int32 OldIndex = Old->GetUniqueID();
		TWeakObjectPtr<UTestCircle> Stale(Old);
		Old->MarkAsGarbage();
		CollectGarbage();

		// The freed slot is handed out again; the new object must not be reachable through the old pointer.
		UTestCircle* Reused = nullptr;
		std::vector<UTestCircle*> Made;
		// The freed slot need not be the first one handed out, so up to 64 objects are tried until
		// one has the old index.
		for (int32 Attempt = 0; Attempt < 64 && Reused == nullptr; ++Attempt)
		{
			UTestCircle* Candidate = NewObject<UTestCircle>(Package);
			Made.push_back(Candidate);
			if (Candidate->GetUniqueID() == OldIndex)
			{
				Reused = Candidate;
			}
		}
		// Without a reused slot the checks below would prove nothing, so the test stops here.
		ASSERT_NE(Reused, nullptr);
		EXPECT_EQ(Stale.Get(), nullptr);
		EXPECT_EQ(Stale.Get(true), nullptr);
		EXPECT_TRUE(Stale.IsStale());
		EXPECT_EQ(TWeakObjectPtr<UTestCircle>(Reused).Get(), Reused);
		// Both pointers refer to the same slot index, so the comparison must use more than the
		// index.
		EXPECT_NE(TWeakObjectPtr<UTestCircle>(Reused), Stale);
		for (UTestCircle* Object : Made)
		{
			Object->MarkAsGarbage();
		}
		CollectGarbage();
	}

	TEST(WeakObjectPtr, ConcurrentReadsWhileObjectsAreFreed)
	{
		UPackage* Package = MakeTestPackage(TEXT("ConcurrentWeak"));
		constexpr int32 Count = 256;
		std::vector<TWeakObjectPtr<UTestCircle>> Weak;
		std::vector<UTestCircle*> Objects;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Objects.push_back(NewObject<UTestCircle>(Package));
			// Weak is filled before any thread starts and is not changed afterwards, so the
			// readers can share it without a lock.
			Weak.emplace_back(Objects.back());
		}
		std::atomic<bool> bStop{false};
		std::atomic<int64> Reads{0};
		std::vector<std::thread> Readers;
		for (int32 Thread = 0; Thread < 4; ++Thread)
		{
			Readers.emplace_back([&]() {
				while (!bStop.load())
				{
					for (const TWeakObjectPtr<UTestCircle>& Ptr : Weak)
					{
						// Only the pointer is compared: the object may be freed right after the read.
						if (Ptr.Get() != nullptr)
						{
							Reads.fetch_add(1, std::memory_order_relaxed);
						}
					}
				}
			});
		}
		// Waiting for the first counted read makes sure that a reader is already running when
		// objects are freed. Otherwise the collection could be over before any thread had started.
		while (Reads.load() == 0)
		{
			std::this_thread::yield();
		}
		// Free every other object while the readers run (the game thread's job).
		for (int32 Index = 0; Index < Count; Index += 2)
		{
			Objects[size_t(Index)]->MarkAsGarbage();
		}
		CollectGarbage();
		// The readers loop until this flag is set, so it must come before the joins or they would
		// never return.
		bStop.store(true);
		for (std::thread& Reader : Readers)
		{
			Reader.join();
		}
		for (int32 Index = 0; Index < Count; ++Index)
		{
			// The loop above marked indices 0, 2, 4 and so on, so only the odd ones must still be
			// valid.
			EXPECT_EQ(Weak[size_t(Index)].IsValid(), Index % 2 == 1) << Index;
		}
		EXPECT_GT(Reads.load(), 0);
	}

	DECLARE_MULTICAST_DELEGATE_OneParam(FTestEvent, int32);
	DECLARE_DELEGATE_OneParam(FTestSingle, int32);

	TEST(ObjectDelegates, BoundObjectsDropOutWhenGarbageOrFreed)
	{
		UPackage* Package = MakeTestPackage(TEXT("Delegates"));
		UTestLifecycle* Listener = NewObject<UTestLifecycle>(Package);
		UTestLifecycle* Other = NewObject<UTestLifecycle>(Package);
		FTestEvent Event;
		Event.AddUObject(Listener, &UTestLifecycle::Handle);
		Event.AddUObject(Other, &UTestLifecycle::Handle);
		FTestSingle Single;
		Single.BindUObject(Listener, &UTestLifecycle::Handle);

		Event.Broadcast(1);
		EXPECT_TRUE(Single.ExecuteIfBound(2));
		// The 1 came through the multicast event and the 2 through the single delegate.
		EXPECT_EQ(Listener->Received, (TArray<int32>{1, 2}));

		Listener->MarkAsGarbage();
		// A dead listener is skipped without ending the broadcast: Other still receives the 3.
		Event.Broadcast(3);
		EXPECT_FALSE(Single.IsBound());
		EXPECT_FALSE(Single.ExecuteIfBound(4));
		// Marked but not yet collected, the listener's memory can still be read here. After the
		// collection below that is no longer allowed.
		EXPECT_EQ(Listener->Received, (TArray<int32>{1, 2}));
		EXPECT_EQ(Other->Received, (TArray<int32>{1, 3}));

		// After collection the listener's memory is gone; broadcasting must not touch it.
		CollectGarbage();
		Event.Broadcast(5);
		EXPECT_EQ(Other->Received, (TArray<int32>{1, 3, 5}));
		EXPECT_FALSE(Single.IsBound());
	}
}
