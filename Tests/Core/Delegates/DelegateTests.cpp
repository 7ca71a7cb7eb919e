/*
 * Drives single-cast, multicast, event and dynamic delegates through binding, execution, removal
 * and the death of the bound object. Handlers append what they receive to lists or counters, and
 * the tests compare those with the exact sequence expected, so the order of binding matters
 * throughout. Object lifetime is simulated by a shared flag that the delegate layer reaches
 * through a traits specialisation; shared-pointer listeners cover lifetime by reference count
 * instead. Several tests change a delegate while it is running, to pin down what the rest of that
 * call or broadcast may still see.
 */
#include "Core/Delegates/Delegate.h"
#include "Core/Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Objects with a life flag, bound through the same customisation point the object layer uses for
// UObjects: the alive test reads a weak reference to the flag.
struct FTrackedObject
{
	// Held by shared pointer so that a weak reference can tell both ways of dying: the flag turned
	// false by Kill, or the flag gone with its owner. A copied object would share the flag, so
	// killing one would kill both.
	std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
	// Ends the object's life for delegates while its memory stays valid, which lets a test read
	// Received afterwards.
	void Kill() { *Alive = false; }
};

// Chosen through enable_if for types derived from FTrackedObject. It has to be declared before the
// first object binding to such a type is instantiated.
template <typename T>
struct TDelegateUserObjectTraits<T, std::enable_if_t<std::is_base_of_v<FTrackedObject, T>>>
{
	// The returned test captures the weak reference and not Object, so it can still be called
	// after the object has been destroyed.
	static std::function<bool()> MakeAliveTest(const T* Object)
	{
		std::weak_ptr<bool> Weak = Object->Alive;
		return [Weak]() {
			// Lock gives null once the last owner is gone; the && then answers false without
			// reading the flag.
			const std::shared_ptr<bool> Flag = Weak.lock();
			return Flag && *Flag;
		};
	}
};

namespace
{
	DECLARE_DELEGATE_OneParam(FOnValue, int32);
	DECLARE_DELEGATE_RetVal_TwoParams(int32, FCombine, int32, int32);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnValueMulti, int32);
	DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnDynamicValue, int32, Value);
	DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(int32, FDynamicDouble, int32, Value);
	DECLARE_EVENT_OneParam(FDelegateTestOwner, FOnValueEvent, int32);

	struct FListener : public FTrackedObject
	{
		std::vector<int32> Received;
		void OnValue(int32 Value) { Received.push_back(Value); }
		// Bound payload values arrive after the broadcast value. Packing both into one number
		// shows each of them: 3 with payload 7 records 307, and 9 with payload 2 records 902.
		void OnValueWithPayload(int32 Value, int32 Payload) { Received.push_back(Value * 100 + Payload); }
		// Const, so binding it also covers const member functions.
		int32 Add(int32 A, int32 B) const { return A + B; }
		int32 Double(int32 Value) { return Value * 2; }
	};

	struct FSharedListener : public TSharedFromThis<FSharedListener>
	{
		std::vector<int32> Received;
		void OnValue(int32 Value) { Received.push_back(Value); }
	};

	// Gets its shared-from-this support through the base class, so a binding to OnDerived must get
	// from the base's weak reference to the derived type. The added 1000 shows that the derived
	// handler ran.
	struct FDerivedSharedListener : public FSharedListener
	{
		void OnDerived(int32 Value) { Received.push_back(Value + 1000); }
	};

	// Outlives a single test, so a test that reads it must reset it first.
	int32 GStaticCalls = 0;
	void StaticHandler(int32 Value) { GStaticCalls += Value; }
}

TEST(DelegateTest, EveryBindingKindExecutes)
{
	FListener Listener;
	const TSharedRef<FSharedListener> Shared = MakeShared<FSharedListener>();
	int32 LambdaValue = 0;
	GStaticCalls = 0;

	// Pairs each delegate with a name, which SCOPED_TRACE prints when an expectation in the loop
	// fails.
	struct FCase
	{
		const char* Name;
		FOnValue Delegate;
	};
	std::vector<FCase> Cases;
	Cases.push_back({"Lambda", FOnValue::CreateLambda([&LambdaValue](int32 Value) { LambdaValue = Value; })});
	Cases.push_back({"Static", FOnValue::CreateStatic(&StaticHandler)});
	Cases.push_back({"Raw", FOnValue::CreateRaw(&Listener, &FListener::OnValue)});
	Cases.push_back({"RawPayload", FOnValue::CreateRaw(&Listener, &FListener::OnValueWithPayload, 7)});
	Cases.push_back({"SP", FOnValue::CreateSP(Shared, &FSharedListener::OnValue)});
	// Passes a plain pointer: the shared reference is recovered from the object itself, which
	// works because MakeShared created it.
	Cases.push_back({"SPFromThis", FOnValue::CreateSP(&Shared.Get(), &FSharedListener::OnValue)});
	// Kept in a local because the binding does not keep the object alive; a temporary would leave
	// the delegate unbound before the loop.
	const TSharedRef<FDerivedSharedListener> Derived = MakeShared<FDerivedSharedListener>();
	Cases.push_back({"SPFromThisDerived", FOnValue::CreateSP(&Derived.Get(), &FDerivedSharedListener::OnDerived)});
	Cases.push_back({"UObject", FOnValue::CreateUObject(&Listener, &FListener::OnValue)});
	Cases.push_back({"WeakLambda", FOnValue::CreateWeakLambda(&Listener, [&Listener](int32 Value) { Listener.Received.push_back(-Value); })});
	for (FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_TRUE(Case.Delegate.IsBound());
		EXPECT_TRUE(Case.Delegate.GetHandle().IsValid());
		EXPECT_TRUE(Case.Delegate.ExecuteIfBound(3));
	}
	EXPECT_EQ(LambdaValue, 3);
	EXPECT_EQ(GStaticCalls, 3);
	// Four of the cases write here, in the order they were added: Raw gives 3, RawPayload 3 * 100
	// + 7 = 307, UObject 3 and WeakLambda -3. Reordering the cases changes this list.
	EXPECT_EQ(Listener.Received, (std::vector<int32>{3, 307, 3, -3}));
	EXPECT_EQ(Shared->Received, (std::vector<int32>{3, 3}));
	EXPECT_EQ(Derived->Received, (std::vector<int32>{1003}));

	FCombine Combine;
	Combine.BindRaw(&Listener, &FListener::Add);
	EXPECT_EQ(Combine.Execute(2, 5), 7);
	// Binding again replaces the earlier target: the same arguments now give 2 * 5 = 10 instead of
	// 2 + 5 = 7.
	Combine.BindLambda([](int32 A, int32 B) { return A * B; });
	EXPECT_EQ(Combine.Execute(2, 5), 10);
}

TEST(DelegateTest, DeadObjectsUnbindTheirDelegates)
{
	auto Listener = std::make_unique<FListener>();
	FOnValue ByObject = FOnValue::CreateUObject(Listener.get(), &FListener::OnValue);
	FOnValue ByWeakLambda = FOnValue::CreateWeakLambda(Listener.get(), [](int32) { ADD_FAILURE() << "called after death"; });
	FOnValue ByRaw = FOnValue::CreateRaw(Listener.get(), &FListener::OnValue);
	// Kill instead of deleting, because the checks below still read Received and the raw binding
	// still points at the object.
	Listener->Kill();

	EXPECT_FALSE(ByObject.IsBound());
	EXPECT_FALSE(ByObject.ExecuteIfBound(1));
	EXPECT_FALSE(ByWeakLambda.ExecuteIfBound(1));
	EXPECT_TRUE(Listener->Received.empty());
	// A raw binding has no alive test: it stays bound (the caller keeps the object alive).
	EXPECT_TRUE(ByRaw.IsBound());

	TSharedPtr<FSharedListener> Shared = MakeShared<FSharedListener>();
	FOnValue BySP = FOnValue::CreateSP(Shared, &FSharedListener::OnValue);
	EXPECT_TRUE(BySP.IsBound());
	// Drops the only strong reference. Had the binding held a strong one, the object would survive
	// and IsBound would stay true.
	Shared.Reset();
	EXPECT_FALSE(BySP.IsBound());
	EXPECT_FALSE(BySP.ExecuteIfBound(1));
}

TEST(DelegateDeathTest, ExecuteOnUnboundOrDeadDelegateIsCheckFailure)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe"); // other tests of this program run worker threads
	FOnValue Unbound;
	// EXPECT_DEATH runs the statement in a child process and matches the text against its error
	// output, so this process carries on.
	EXPECT_DEATH(Unbound.Execute(1), "Execute was called on an unbound delegate");
	FListener Listener;
	FOnValue Dead = FOnValue::CreateUObject(&Listener, &FListener::OnValue);
	// A delegate whose object has died must fail exactly like one that was never bound.
	Listener.Kill();
	EXPECT_DEATH(Dead.Execute(1), "Execute was called on an unbound delegate");
}

TEST(DelegateTest, CalleeMayRebindItsOwnDelegate)
{
	FOnValue Delegate;
	int32 Calls = 0;
	// Unbind drops the delegate's hold on the lambda that is still running, and Value is read
	// after that. The implementation must therefore keep the callable alive until the call
	// returns.
	Delegate.BindLambda([&Delegate, &Calls](int32 Value) {
		++Calls;
		Delegate.Unbind(); // destroys nothing the running call still uses
		EXPECT_EQ(Value, 5);
	});
	Delegate.Execute(5);
	EXPECT_EQ(Calls, 1);
	EXPECT_FALSE(Delegate.IsBound());
}

TEST(MulticastDelegateTest, BroadcastsInOrderAndRemovesByHandleAndObject)
{
	FOnValueMulti Multi;
	std::vector<int32> Order;
	FListener Listener;
	const FDelegateHandle First = Multi.AddLambda([&Order](int32) { Order.push_back(1); });
	Multi.AddRaw(&Listener, &FListener::OnValue);
	// Second binding to the same object, so the RemoveAll below must report 2.
	Multi.AddUObject(&Listener, &FListener::OnValueWithPayload, 2);
	const FDelegateHandle Last = Multi.AddLambda([&Order](int32) { Order.push_back(4); });
	EXPECT_NE(First, Last);

	Multi.Broadcast(9);
	EXPECT_EQ(Order, (std::vector<int32>{1, 4}));
	EXPECT_EQ(Listener.Received, (std::vector<int32>{9, 902}));

	EXPECT_TRUE(Multi.Remove(First));
	// A handle is used up by its first removal, and a default-made handle matches no binding. Both
	// report false and change nothing.
	EXPECT_FALSE(Multi.Remove(First));
	EXPECT_FALSE(Multi.Remove(FDelegateHandle()));
	EXPECT_TRUE(Multi.IsBoundToObject(&Listener));
	EXPECT_EQ(Multi.RemoveAll(&Listener), 2);
	EXPECT_FALSE(Multi.IsBoundToObject(&Listener));

	Order.clear();
	Multi.Broadcast(1);
	EXPECT_EQ(Order, (std::vector<int32>{4}));
	EXPECT_TRUE(Multi.IsBound());
	Multi.Clear();
	EXPECT_FALSE(Multi.IsBound());
	// Adding an unbound delegate is refused, which the caller sees as an invalid handle.
	EXPECT_FALSE(Multi.Add(FOnValueMulti::FDelegate()).IsValid());
}

TEST(MulticastDelegateTest, DeadListenerIsSkippedAndDropped)
{
	FOnValueMulti Multi;
	FListener Survivor;
	auto Doomed = std::make_unique<FListener>();
	Multi.AddUObject(Doomed.get(), &FListener::OnValue);
	Multi.AddUObject(&Survivor, &FListener::OnValue);
	Multi.Broadcast(1);
	Doomed->Kill();
	// This broadcast meets the dead binding, skips it and drops it, while the survivor behind it
	// still gets its 2.
	Multi.Broadcast(2);

	EXPECT_EQ(Doomed->Received, (std::vector<int32>{1}));
	EXPECT_EQ(Survivor.Received, (std::vector<int32>{1, 2}));
	// The dead listener was dropped: removing everything bound to it finds nothing.
	EXPECT_EQ(Multi.RemoveAll(Doomed.get()), 0);
	// No broadcast follows, so IsBound itself must consult the alive test and not merely count
	// entries.
	Survivor.Kill();
	EXPECT_FALSE(Multi.IsBound());
}

TEST(MulticastDelegateTest, ListenersMayRemoveAndAddDuringBroadcast)
{
	FOnValueMulti Multi;
	std::vector<std::string> Calls;
	FDelegateHandle SelfHandle;
	FDelegateHandle LaterHandle;
	// The handle is captured by reference because it is assigned only after AddLambda returns; a
	// copy would hold the invalid initial value.
	SelfHandle = Multi.AddLambda([&](int32) {
		Calls.push_back("self-removing");
		Multi.Remove(SelfHandle);
	});
	Multi.AddLambda([&](int32 Value) {
		Calls.push_back("remover");
		Multi.Remove(LaterHandle); // removes a listener not yet called in this broadcast
		// Adds a listener on the first broadcast only, so the second one shows a single "added".
		if (Value == 1)
		{
			Multi.AddLambda([&](int32) { Calls.push_back("added"); });
		}
	});
	LaterHandle = Multi.AddLambda([&](int32) { Calls.push_back("removed before its turn"); });

	Multi.Broadcast(1);
	// The listener added during the broadcast is not called by it, and the one removed before its
	// turn is skipped.
	EXPECT_EQ(Calls, (std::vector<std::string>{"self-removing", "remover"}));

	Calls.clear();
	Multi.Broadcast(2);
	EXPECT_EQ(Calls, (std::vector<std::string>{"remover", "added"}));
}

TEST(MulticastDelegateTest, NestedBroadcastAndClearDuringBroadcast)
{
	FOnValueMulti Multi;
	std::vector<int32> Seen;
	Multi.AddLambda([&](int32 Value) {
		Seen.push_back(Value);
		// Without this test the nested broadcast would recurse without end.
		if (Value == 1)
		{
			Multi.Broadcast(2);
		}
	});
	Multi.AddLambda([&](int32 Value) {
		Seen.push_back(Value * 10);
		if (Value == 1)
		{
			Multi.Clear();
		}
	});
	Multi.AddLambda([&](int32 Value) { Seen.push_back(Value * 100); });
	Multi.Broadcast(1);
	// Trace: the first listener records 1 and broadcasts 2, which runs all three for 2, 20 and
	// 200. Back in the outer broadcast the second records 10 and clears the list, so the third
	// never adds 100.
	EXPECT_EQ(Seen, (std::vector<int32>{1, 2, 20, 200, 10}));
	EXPECT_FALSE(Multi.IsBound());
}

TEST(DynamicDelegateTest, DynamicBindingsAreIdentifiedByObjectAndFunction)
{
	FOnDynamicValue OnValue;
	FListener Listener;
	OnValue.AddDynamic(&Listener, &FListener::OnValue);
	EXPECT_TRUE(OnValue.IsAlreadyBound(&Listener, &FListener::OnValue));
	// The same object and function pair is already there, so nothing is added and 4 arrives once.
	OnValue.AddUniqueDynamic(&Listener, &FListener::OnValue);
	OnValue.Broadcast(4);
	EXPECT_EQ(Listener.Received, (std::vector<int32>{4}));

	{
		// Zeroes the ensure count so that the 1 expected below can only come from the duplicate
		// AddDynamic.
		FDebug::ResetEnsures();
		FScopedLogCapture Capture(false);
		OnValue.AddDynamic(&Listener, &FListener::OnValue);
		EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
		EXPECT_TRUE(Capture.Contains(TEXT("OnValue is already bound")));
		// Leaves no fired ensure behind for code that reads the count later.
		FDebug::ResetEnsures();
	}
	OnValue.Broadcast(5);
	// The duplicate was refused as well as reported: 5 arrives once.
	EXPECT_EQ(Listener.Received, (std::vector<int32>{4, 5}));

	EXPECT_TRUE(OnValue.RemoveDynamic(&Listener, &FListener::OnValue));
	EXPECT_FALSE(OnValue.IsAlreadyBound(&Listener, &FListener::OnValue));
	EXPECT_FALSE(OnValue.IsBound());

	FListener Other;
	OnValue.AddDynamic(&Other, &FListener::OnValue);
	Other.Kill();
	OnValue.Broadcast(6);
	EXPECT_TRUE(Other.Received.empty());
	// The binding no longer counts once its object is dead, even though the test never removed it.
	EXPECT_FALSE(OnValue.IsAlreadyBound(&Other, &FListener::OnValue));

	FDynamicDouble Doubler;
	EXPECT_FALSE(Doubler.IsBound());
	Doubler.BindDynamic(&Listener, &FListener::Double);
	// The stored name is the bare function name, without the class in front.
	EXPECT_STREQ(Doubler.GetFunctionName(), "Double");
	EXPECT_EQ(Doubler.Execute(21), 42);
}

TEST(DelegateTest, EventsAreMulticastDelegates)
{
	FOnValueEvent Event;
	int32 Sum = 0;
	Event.AddLambda([&Sum](int32 Value) { Sum += Value; });
	Event.AddLambda([&Sum](int32 Value) { Sum += Value * 2; });
	Event.Broadcast(3);
	// Both listeners add to the same sum: 3 + 6 = 9.
	EXPECT_EQ(Sum, 9);
}
