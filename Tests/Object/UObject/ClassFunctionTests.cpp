// Functions by name: delegates that bind a class's registered functions by name (single, multicast and
// dynamic), refusals of unknown names and other signatures, and whether a content class implements a
// script event.
#include "Core/Delegates/Delegate.h"
#include "Core/Logging/LogCapture.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

class UFunctionTestListener : public UObject
{
	KCLASS(UFunctionTestListener, UObject, KFUNCTION(HandleCount), KFUNCTION(HandleName), KFUNCTION(Answer), KFUNCTION(FillOut),
		KFUNCTION(ReceiveEvent))

public:
	void HandleCount(int32 Count) { Counts.Add(Count); }
	void HandleName(const FString& Name) { Names.Add(Name); }
	int32 Answer(int32 Value) const { return Value * Base; }
	bool FillOut(FString& Out)
	{
		Out = TEXT("filled");
		return true;
	}
	// A script event: the native body answers 0.
	virtual int32 ReceiveEvent() { return 0; }
	// Not registered: delegates may not bind it by name.
	void Hidden(int32 Count) { Counts.Add(-Count); }

	TArray<int32> Counts;
	TArray<FString> Names;
	int32 Base = 3;
};

// What the content library's classes look like: a content path, and the script event it implements.
class UFunctionTestScripted : public UFunctionTestListener
{
	KCLASS(UFunctionTestScripted, UFunctionTestListener, KCLASS_CONTENT("/Game/Tests/FunctionTestScripted"), KFUNCTION(ReceiveEvent))

public:
	int32 ReceiveEvent() override { return 42; }
};

// A native subclass that overrides the event natively: no script implementation.
class UFunctionTestNativeOverride : public UFunctionTestListener
{
	KCLASS(UFunctionTestNativeOverride, UFunctionTestListener, KFUNCTION(ReceiveEvent))

public:
	int32 ReceiveEvent() override { return 7; }
};

// A content class below a content class, without an override of its own.
class UFunctionTestScriptedChild : public UFunctionTestScripted
{
	KCLASS(UFunctionTestScriptedChild, UFunctionTestScripted, KCLASS_CONTENT("/Game/Tests/FunctionTestScriptedChild"))
};

namespace
{
	DECLARE_DELEGATE_OneParam(FTestCountDelegate, int32);
	DECLARE_DELEGATE_OneParam(FTestCountByRefDelegate, const int32&);
	DECLARE_DELEGATE_RetVal_OneParam(int32, FTestAnswerDelegate, int32);
	DECLARE_DELEGATE_RetVal_OneParam(bool, FTestFillDelegate, FString&);
	DECLARE_MULTICAST_DELEGATE_OneParam(FTestNameMulticast, const FString&);
	DECLARE_DYNAMIC_DELEGATE_OneParam(FTestDynamicCount, int32, Count);

	UFunctionTestListener* MakeListener()
	{
		return NewObject<UFunctionTestListener>(GetTransientPackage());
	}

	TEST(FunctionsByName, DelegatesBindRegisteredFunctionsByName)
	{
		UFunctionTestListener* Listener = MakeListener();

		FTestCountDelegate Count;
		ASSERT_TRUE(Count.BindUFunction(Listener, FName(TEXT("HandleCount"))));
		EXPECT_TRUE(Count.IsBoundToObject(Listener));
		Count.Execute(5);
		// Names ignore case; a by-value function binds to a delegate that passes a const reference.
		FTestCountByRefDelegate ByRef = FTestCountByRefDelegate::CreateUFunction(Listener, FName(TEXT("handlecount")));
		ASSERT_TRUE(ByRef.IsBound());
		ByRef.Execute(6);
		EXPECT_EQ(Listener->Counts, (TArray<int32>{5, 6}));

		FTestAnswerDelegate Answer;
		ASSERT_TRUE(Answer.BindUFunction(Listener, FName(TEXT("Answer"))));
		EXPECT_EQ(Answer.Execute(4), 12) << "a const function with a result";

		FTestFillDelegate Fill;
		ASSERT_TRUE(Fill.BindUFunction(Listener, FName(TEXT("FillOut"))));
		FString Out;
		EXPECT_TRUE(Fill.Execute(Out));
		EXPECT_EQ(Out, FString(TEXT("filled"))) << "an out parameter reaches the caller";

		FTestNameMulticast Names;
		const FDelegateHandle Handle = Names.AddUFunction(Listener, FName(TEXT("HandleName")));
		EXPECT_TRUE(Handle.IsValid());
		Names.Broadcast(FString(TEXT("Ylva")));
		EXPECT_EQ(Listener->Names, (TArray<FString>{FString(TEXT("Ylva"))}));
		EXPECT_TRUE(Names.Remove(Handle));

		FTestDynamicCount Dynamic;
		ASSERT_TRUE(Dynamic.BindUFunction(Listener, FName(TEXT("HandleCount"))));
		EXPECT_STREQ(Dynamic.GetFunctionName(), "HandleCount");
		Dynamic.Execute(9);
		EXPECT_EQ(Listener->Counts.Last(), 9);

		// The binding holds its object weakly, like every UObject binding.
		Listener->MarkAsGarbage();
		EXPECT_FALSE(Count.IsBound());
		EXPECT_FALSE(Dynamic.IsBound());
		CollectGarbage();
	}

	TEST(FunctionsByName, UnknownNamesAndOtherSignaturesAreRefusedWithAClearError)
	{
		UFunctionTestListener* Listener = MakeListener();
		struct FCase
		{
			const TCHAR* Name;
			const TCHAR* ExpectedInLog;
		};
		const FCase Cases[] = {
			{TEXT("NoSuchFunction"), TEXT("FunctionTestListener::NoSuchFunction by name on")},
			{TEXT("Hidden"), TEXT("has no function of that name")},
			{TEXT("HandleName"), TEXT("signature does not match")},
			{TEXT("Answer"), TEXT("signature does not match")},
		};
		for (const FCase& Case : Cases)
		{
			FScopedLogCapture Capture(false);
			FTestCountDelegate Delegate;
			EXPECT_FALSE(Delegate.BindUFunction(Listener, FName(Case.Name))) << *FString(Case.Name);
			EXPECT_FALSE(Delegate.IsBound());
			EXPECT_TRUE(Capture.Contains(Case.ExpectedInLog)) << *FString(Case.Name);
			EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error), 1);
		}
		// A multicast delegate adds nothing for a function it cannot bind.
		FScopedLogCapture Capture(false);
		FTestNameMulticast Names;
		EXPECT_FALSE(Names.AddUFunction(Listener, FName(TEXT("HandleCount"))).IsValid());
		EXPECT_FALSE(Names.IsBound());
		EXPECT_TRUE(Capture.Contains(TEXT("signature does not match")));
		Listener->MarkAsGarbage();
		CollectGarbage();
	}

	TEST(FunctionsByName, ContentClassesImplementScriptEvents)
	{
		struct FCase
		{
			UClass* Class;
			bool bImplemented;
		};
		const FCase Cases[] = {
			{UFunctionTestListener::StaticClass(), false},
			{UFunctionTestNativeOverride::StaticClass(), false},
			{UFunctionTestScripted::StaticClass(), true},
			{UFunctionTestScriptedChild::StaticClass(), true},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(*Case.Class->GetCppName());
			EXPECT_EQ(Case.Class->IsFunctionImplementedInScript(FName(TEXT("ReceiveEvent"))), Case.bImplemented);
			EXPECT_FALSE(Case.Class->IsFunctionImplementedInScript(FName(TEXT("HandleCount"))));
		}
		UClass* Scripted = UFunctionTestScripted::StaticClass();
		EXPECT_TRUE(Scripted->IsContentClass());
		EXPECT_EQ(Scripted->GetName(), FString(TEXT("FunctionTestScripted_C")));
		EXPECT_EQ(Scripted->GetPathName(), FString(TEXT("/Game/Tests/FunctionTestScripted.FunctionTestScripted_C")));
		EXPECT_EQ(FindClass(TEXT("/Game/Tests/FunctionTestScripted.FunctionTestScripted_C")), Scripted);
		EXPECT_EQ(Scripted->GetNativeClass(), UFunctionTestListener::StaticClass());
		EXPECT_EQ(UFunctionTestScriptedChild::StaticClass()->GetNativeClass(), UFunctionTestListener::StaticClass());
		EXPECT_EQ(Scripted->GetDefaultObject()->GetName(), FString(TEXT("Default__FunctionTestScripted_C")));
		EXPECT_EQ(Scripted->GetDefaultObject()->GetPathName(), FString(TEXT("/Game/Tests/FunctionTestScripted.Default__FunctionTestScripted_C")));

		// The most derived registration is the one found, and a delegate reaches the override.
		UFunctionTestListener* Object = NewObject<UFunctionTestListener>(GetTransientPackage(), Scripted);
		ASSERT_NE(Object, nullptr);
		EXPECT_TRUE(Object->IsFunctionImplementedInScript(FName(TEXT("ReceiveEvent"))));
		ASSERT_NE(Object->FindFunction(FName(TEXT("ReceiveEvent"))), nullptr);
		EXPECT_EQ(Object->FindFunction(FName(TEXT("ReceiveEvent")))->OwnerClass, Scripted);
		EXPECT_EQ(Object->FindFunction(FName(TEXT("HandleCount")))->OwnerClass, UFunctionTestListener::StaticClass());
		EXPECT_EQ(Object->FindFunction(FName(TEXT("Nothing"))), nullptr);
		TDelegate<int32()> Event;
		ASSERT_TRUE(Event.BindUFunction(Object, FName(TEXT("ReceiveEvent"))));
		EXPECT_EQ(Event.Execute(), 42);
		Object->MarkAsGarbage();
		CollectGarbage();
	}
}
