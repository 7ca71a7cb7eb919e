/*
 * Checks the run-time class model: the superclass chain, class names and lookup, inherited flags
 * and metadata, the cast family, class-limited pointers and interfaces. Results are mostly
 * compared with the pointer that StaticClass returns, so what counts is the identity of the class
 * object and not just an equal name. The tests share a small hierarchy in which Ring derives from
 * Circle, while Circle and Square both derive directly from Shape. The casts and interface tests
 * then make real objects of these classes and look at them through base, interface and wrapper
 * types.
 */
#include "Object/ObjectTestTypes.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/ScriptInterface.h"

#include <gtest/gtest.h>

namespace
{
	struct FChildOfCase
	{
		UClass* Class;
		UClass* Base;
		bool bExpected;
	};

	TEST(ClassHierarchy, IsChildOfTable)
	{
		// The rows cover the class itself, its ancestors up to UObject, the reversed direction and
		// a sibling. A class counts as a child of itself, and a null base gives false instead of
		// stopping.
		const FChildOfCase Cases[] = {
			{UTestRing::StaticClass(), UTestRing::StaticClass(), true},
			{UTestRing::StaticClass(), UTestCircle::StaticClass(), true},
			{UTestRing::StaticClass(), UTestShape::StaticClass(), true},
			{UTestRing::StaticClass(), UObject::StaticClass(), true},
			{UTestCircle::StaticClass(), UTestRing::StaticClass(), false},
			{UTestSquare::StaticClass(), UTestCircle::StaticClass(), false},
			{UTestShape::StaticClass(), UTestSquare::StaticClass(), false},
			{UObject::StaticClass(), UTestShape::StaticClass(), false},
			{UTestRing::StaticClass(), nullptr, false},
		};
		for (const FChildOfCase& Case : Cases)
		{
			// All rows share one EXPECT line, so the trace tells which class failed.
			SCOPED_TRACE(*Case.Class->GetCppName());
			EXPECT_EQ(Case.Class->IsChildOf(Case.Base), Case.bExpected);
		}
		// GetSuperClass goes up exactly one step: Ring gives Circle, not Shape. UObject is the
		// root and has nothing above it.
		EXPECT_EQ(UTestRing::StaticClass()->GetSuperClass(), UTestCircle::StaticClass());
		EXPECT_EQ(UObject::StaticClass()->GetSuperClass(), nullptr);
	}

	TEST(ClassHierarchy, NamesPathsAndLookup)
	{
		UClass* Ring = UTestRing::StaticClass();
		EXPECT_EQ(Ring->GetName(), FString(TEXT("TestRing")));
		// The C++ name keeps the U prefix, while the object name and the path drop it: UTestRing
		// becomes TestRing.
		EXPECT_EQ(Ring->GetCppName(), FString(TEXT("UTestRing")));
		EXPECT_EQ(Ring->GetPathName(), FString(TEXT("/Script/KestruneGame.TestRing")));
		EXPECT_EQ(UObject::StaticClass()->GetPathName(), FString(TEXT("/Script/CoreUObject.Object")));

		// A lookup works with or without the prefix and in another letter case. The last row names
		// a package that does not hold the class, and the class is still found by the part after
		// the dot.
		const TCHAR* Names[] = {TEXT("TestRing"), TEXT("UTestRing"), TEXT("testring"), TEXT("/Script/KestruneGame.TestRing"),
			TEXT("/Script/Other.TestRing")};
		for (const TCHAR* Name : Names)
		{
			EXPECT_EQ(FindClass(Name), Ring) << Name;
		}
		// Unknown and empty names are ordinary misses that give null.
		EXPECT_EQ(FindClass(TEXT("NoSuchClass")), nullptr);
		EXPECT_EQ(FindClass(TEXT("")), nullptr);
	}

	TEST(ClassHierarchy, DerivedClassesDirectAndRecursive)
	{
		// The results are dropped on purpose: the calls make sure these classes exist before
		// GetDerivedClasses searches for them.
		UTestRing::StaticClass();
		UTestSquare::StaticClass();
		UTestConcreteFromAbstract::StaticClass();
		TArray<UClass*> Direct;
		GetDerivedClasses(UTestShape::StaticClass(), Direct, false);
		EXPECT_TRUE(Direct.Contains(UTestCircle::StaticClass()));
		EXPECT_TRUE(Direct.Contains(UTestSquare::StaticClass()));
		// Ring is reached only through Circle, so the direct list leaves it out. A class is not
		// listed among its own derived classes either.
		EXPECT_FALSE(Direct.Contains(UTestRing::StaticClass()));
		EXPECT_FALSE(Direct.Contains(UTestShape::StaticClass()));

		TArray<UClass*> All;
		GetDerivedClasses(UTestShape::StaticClass(), All, true);
		EXPECT_TRUE(All.Contains(UTestRing::StaticClass()));
		EXPECT_TRUE(All.Contains(UTestConcreteFromAbstract::StaticClass()));
	}

	TEST(ClassHierarchy, FlagsConfigAndMetadataAreInherited)
	{
		UClass* Abstract = UTestAbstractShape::StaticClass();
		UClass* Concrete = UTestConcreteFromAbstract::StaticClass();
		EXPECT_TRUE(Abstract->HasAnyClassFlags(CLASS_Abstract));
		// Being abstract is not passed on, otherwise no child could ever be made. The config name,
		// the config flag and the metadata do reach the child.
		EXPECT_FALSE(Concrete->HasAnyClassFlags(CLASS_Abstract));
		EXPECT_EQ(Abstract->GetConfigName(), FString(TEXT("Game")));
		EXPECT_EQ(Concrete->GetConfigName(), FString(TEXT("Game")));
		EXPECT_TRUE(Concrete->HasAnyClassFlags(CLASS_Config));
		EXPECT_TRUE(Concrete->HasMetaData(TEXT("ScriptMixin")));
		EXPECT_EQ(Concrete->GetMetaData(TEXT("ScriptMixin")), FString(TEXT("AActor")));
		// Shape is an ancestor of the concrete class, so these two checks show that metadata and
		// config names travel down the hierarchy and not up.
		EXPECT_FALSE(UTestShape::StaticClass()->HasMetaData(TEXT("ScriptMixin")));
		EXPECT_TRUE(UTestShape::StaticClass()->GetConfigName().IsEmpty());
	}

	TEST(Casting, CastTable)
	{
		UTestRing* Ring = NewObject<UTestRing>();
		UTestSquare* Square = NewObject<UTestSquare>();
		// With the static type reduced to UObject, the casts below must decide from the run-time
		// class, which is Ring.
		UObject* AsObject = Ring;

		EXPECT_EQ(Cast<UTestCircle>(AsObject), Ring);
		EXPECT_EQ(Cast<UTestShape>(AsObject), Ring);
		EXPECT_EQ(Cast<UTestRing>(AsObject), Ring);
		EXPECT_EQ(Cast<UTestSquare>(AsObject), nullptr);
		EXPECT_EQ(Cast<UTestCircle>(static_cast<UObject*>(Square)), nullptr);
		// Null in gives null out, so callers need no check before a Cast.
		EXPECT_EQ(Cast<UTestCircle>(static_cast<UObject*>(nullptr)), nullptr);

		const UObject* ConstObject = Ring;
		const UTestCircle* ConstCircle = Cast<UTestCircle>(ConstObject);
		EXPECT_EQ(ConstCircle, Ring);

		EXPECT_EQ(ExactCast<UTestRing>(AsObject), Ring);
		// A Ring is a Circle for Cast, but ExactCast wants the very same class and ignores
		// inheritance.
		EXPECT_EQ(ExactCast<UTestCircle>(AsObject), nullptr);
		EXPECT_EQ(CastChecked<UTestCircle>(AsObject), Ring);

		// Cast also takes the pointer wrappers directly, with no Get call first.
		TObjectPtr<UObject> Ptr(Ring);
		EXPECT_EQ(Cast<UTestRing>(Ptr), Ring);
		TWeakObjectPtr<UObject> Weak(Ring);
		EXPECT_EQ(Cast<UTestCircle>(Weak), Ring);

		EXPECT_TRUE(Ring->IsA<UTestShape>());
		EXPECT_FALSE(Ring->IsA<UTestSquare>());
		EXPECT_TRUE(Ring->IsA(UObject::StaticClass()));
	}

	TEST(CastingDeathTest, CastCheckedStopsOnMismatch)
	{
		UObject* Square = NewObject<UTestSquare>();
		// EXPECT_DEATH runs the statement in a child process, so the stop does not end the test
		// run. The text is matched against what the child writes to stderr.
		EXPECT_DEATH(CastChecked<UTestCircle>(Square), "is not a UTestCircle");
	}

	TEST(SubclassOf, AcceptsOnlyDerivedClasses)
	{
		TSubclassOf<UTestCircle> Subclass = UTestRing::StaticClass();
		EXPECT_EQ(Subclass.Get(), UTestRing::StaticClass());
		// Assigning an unrelated class also drops the old one: the pointer held Ring and is null
		// after Square, so it must be tested after an assignment.
		Subclass = UTestSquare::StaticClass();
		EXPECT_EQ(Subclass.Get(), nullptr);
		Subclass = UTestCircle::StaticClass();
		ASSERT_NE(Subclass.GetDefaultObject(), nullptr);
		EXPECT_TRUE(Subclass.GetDefaultObject()->HasAnyFlags(RF_ClassDefaultObject));
		// Converting to a wrapper of a base type keeps the class held, so Widened still names
		// Circle and not Shape.
		TSubclassOf<UTestShape> Widened = Subclass;
		EXPECT_EQ(Widened.Get(), UTestCircle::StaticClass());
	}

	TEST(Interfaces, ImplementsCastAndScriptInterface)
	{
		UTestGreetingCircle* Greeting = NewObject<UTestGreetingCircle>();
		UTestInterfaceFirst* First = NewObject<UTestInterfaceFirst>();
		UTestSquare* Square = NewObject<UTestSquare>();

		EXPECT_TRUE(Greeting->Implements<UTestGreeter>());
		EXPECT_TRUE(Greeting->Implements<ITestGreeter>());
		EXPECT_TRUE(First->Implements<UTestGreeter>());
		EXPECT_FALSE(Square->Implements<UTestGreeter>());

		EXPECT_TRUE(UTestGreetingCircle::StaticClass()->ImplementsInterface(UTestGreeter::StaticClass()));
		EXPECT_TRUE(UTestInterfaceFirst::StaticClass()->ImplementsInterface(UTestGreeter::StaticClass()));
		EXPECT_FALSE(UTestSquare::StaticClass()->ImplementsInterface(UTestGreeter::StaticClass()));
		// The greeting circle derives from Circle, but an interface added in a child says nothing
		// about its parent.
		EXPECT_FALSE(UTestCircle::StaticClass()->ImplementsInterface(UTestGreeter::StaticClass()));
		EXPECT_TRUE(UTestGreeter::StaticClass()->IsInterface());

		UObject* AsObject = Greeting;
		ITestGreeter* Interface = Cast<ITestGreeter>(AsObject);
		ASSERT_NE(Interface, nullptr);
		EXPECT_EQ(Interface->Greet(), FString(TEXT("round hello")));
		// _getUObject leads from the interface back to the whole object, which lets the Cast below
		// go from an interface to a class.
		EXPECT_EQ(Interface->_getUObject(), Greeting);
		EXPECT_EQ(Cast<ITestGreeter>(static_cast<UObject*>(Square)), nullptr);
		EXPECT_EQ(Cast<UTestCircle>(Interface), Greeting);

		// The interface is not the first base here: the interface pointer differs from the object's address.
		ITestGreeter* FirstInterface = Cast<ITestGreeter>(static_cast<UObject*>(First));
		ASSERT_NE(FirstInterface, nullptr);
		EXPECT_EQ(FirstInterface->_getUObject(), First);
		// Both ways of getting the interface must apply the same offset to the object's address,
		// or calls through one of them would use the wrong part of the object.
		EXPECT_EQ(UTestInterfaceFirst::StaticClass()->GetInterfaceAddress(First, UTestGreeter::StaticClass()), FirstInterface);

		TScriptInterface<ITestGreeter> Script(Greeting);
		EXPECT_EQ(Script.GetObject(), Greeting);
		EXPECT_EQ(Script->Greet(), FString(TEXT("round hello")));
		// An object without the interface is still stored, but the interface half stays null. Test
		// GetInterface, not GetObject, before calling through it.
		TScriptInterface<ITestGreeter> NotImplemented(Square);
		EXPECT_EQ(NotImplemented.GetObject(), Square);
		EXPECT_EQ(NotImplemented.GetInterface(), nullptr);
	}
}
