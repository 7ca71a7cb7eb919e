/*
 * Checks what property descriptors report about members of test classes and structs, and what
 * happens when values are read, written and compared through them. The first tests stay with the
 * descriptors: order, kind, sub-descriptors, flags. The later ones create objects, find a
 * descriptor by name and let it turn the object pointer into the address of a value, which the
 * typed, integer and comparison calls then work on. The last test covers replication settings and
 * calls the notify functions. Expected results sit in tables where many members share one check.
 */
#include "Object/ObjectTestTypes.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// One row of the kind table. Its position counts as much as its content, since the row index
	// is compared with the descriptor index.
	struct FKindCase
	{
		const TCHAR* Name;
		EPropertyKind Kind;
	};

	TEST(PropertyDescriptors, EveryMemberHasItsKindInDeclarationOrder)
	{
		// Rows must follow the order in which UTestAllKinds registers its members. A member added
		// in the middle needs its row at the same place, or the rows after it fail too.
		const FKindCase Cases[] = {
			{TEXT("bFlag"), EPropertyKind::Bool}, {TEXT("I8"), EPropertyKind::Int8}, {TEXT("I16"), EPropertyKind::Int16},
			{TEXT("I32"), EPropertyKind::Int32}, {TEXT("I64"), EPropertyKind::Int64}, {TEXT("U8"), EPropertyKind::UInt8},
			{TEXT("U16"), EPropertyKind::UInt16}, {TEXT("U32"), EPropertyKind::UInt32}, {TEXT("U64"), EPropertyKind::UInt64},
			{TEXT("F32"), EPropertyKind::Float}, {TEXT("F64"), EPropertyKind::Double}, {TEXT("Str"), EPropertyKind::String},
			{TEXT("Name"), EPropertyKind::Name}, {TEXT("Text"), EPropertyKind::Text}, {TEXT("LocalizedText"), EPropertyKind::Text},
			{TEXT("Color"), EPropertyKind::Enum}, {TEXT("Signed"), EPropertyKind::Enum}, {TEXT("Location"), EPropertyKind::Struct},
			{TEXT("Rotation"), EPropertyKind::Struct}, {TEXT("Inner"), EPropertyKind::Struct}, {TEXT("DerivedInner"), EPropertyKind::Struct},
			{TEXT("Target"), EPropertyKind::Object}, {TEXT("RawTarget"), EPropertyKind::Object},
			{TEXT("WeakTarget"), EPropertyKind::WeakObject}, {TEXT("SoftTarget"), EPropertyKind::SoftObject},
			{TEXT("SoftClass"), EPropertyKind::SoftClass}, {TEXT("ShapeClass"), EPropertyKind::Class},
			{TEXT("AnyClass"), EPropertyKind::Class}, {TEXT("Path"), EPropertyKind::SoftObject}, {TEXT("Numbers"), EPropertyKind::Array},
			{TEXT("Inners"), EPropertyKind::Array}, {TEXT("Flags"), EPropertyKind::Array}, {TEXT("Scores"), EPropertyKind::Map},
			{TEXT("ById"), EPropertyKind::Map}, {TEXT("Owned"), EPropertyKind::Object}, {TEXT("Scratch"), EPropertyKind::Int32},
		};
		const TArray<const FProperty*>& Properties = UTestAllKinds::StaticClass()->GetProperties();
		// A fatal check, because the loop below runs to Properties.Num() and would read past the
		// end of Cases if the class had more members than the table.
		ASSERT_EQ(Properties.Num(), int32(std::size(Cases)));
		for (int32 Index = 0; Index < Properties.Num(); ++Index)
		{
			SCOPED_TRACE(Cases[Index].Name);
			EXPECT_EQ(Properties[Index]->GetName(), FString(Cases[Index].Name));
			EXPECT_EQ(Properties[Index]->GetKind(), Cases[Index].Kind);
			// Compares pointers: the lookup by name must return the very descriptor held in the
			// list, not an equal copy.
			EXPECT_EQ(UTestAllKinds::StaticClass()->FindPropertyByName(FName(Cases[Index].Name)), Properties[Index]);
		}
		// Lookup ignores case. Index 3 is I32, after bFlag, I8 and I16.
		EXPECT_EQ(UTestAllKinds::StaticClass()->FindPropertyByName(TEXT("i32")), Properties[3]);
		EXPECT_EQ(UTestAllKinds::StaticClass()->FindPropertyByName(TEXT("Missing")), nullptr);
	}

	TEST(PropertyDescriptors, SubDescriptorsAndInheritedProperties)
	{
		UClass* Class = UTestAllKinds::StaticClass();
		EXPECT_EQ(Class->FindPropertyByName(TEXT("Location"))->GetStruct(), TBaseStructure<FVector>::Get());
		EXPECT_EQ(Class->FindPropertyByName(TEXT("Inner"))->GetStruct(), FTestInner::StaticStruct());
		EXPECT_EQ(Class->FindPropertyByName(TEXT("Target"))->GetPropertyClass(), UTestShape::StaticClass());
		EXPECT_EQ(Class->FindPropertyByName(TEXT("RawTarget"))->GetPropertyClass(), UTestCircle::StaticClass());
		EXPECT_EQ(Class->FindPropertyByName(TEXT("ShapeClass"))->GetPropertyClass(), UTestShape::StaticClass());
		EXPECT_EQ(Class->FindPropertyByName(TEXT("AnyClass"))->GetPropertyClass(), UObject::StaticClass());
		EXPECT_EQ(Class->FindPropertyByName(TEXT("Numbers"))->GetInner()->GetKind(), EPropertyKind::Int32);
		// For a map, GetInner describes the key and GetValueProperty the value, so ById maps int32
		// to a name. For an array such as Numbers, GetInner is the element.
		const FProperty* ById = Class->FindPropertyByName(TEXT("ById"));
		EXPECT_EQ(ById->GetInner()->GetKind(), EPropertyKind::Int32);
		EXPECT_EQ(ById->GetValueProperty()->GetKind(), EPropertyKind::Name);
		EXPECT_NE(Class->FindPropertyByName(TEXT("Color"))->GetEnum(), nullptr);
		// Signed has kind Enum and still no enum description, so code that handles enum properties
		// must expect null from GetEnum.
		EXPECT_EQ(Class->FindPropertyByName(TEXT("Signed"))->GetEnum(), nullptr);
		EXPECT_TRUE(Class->FindPropertyByName(TEXT("Scratch"))->HasAnyPropertyFlags(CPF_Transient));
		// HasAllPropertyFlags needs both flags set; HasAnyPropertyFlags would be satisfied by one.
		EXPECT_TRUE(Class->FindPropertyByName(TEXT("I32"))->HasAllPropertyFlags(CPF_SaveGame | CPF_Config));

		// A derived struct lists its base's properties first.
		const UScriptStruct* Derived = FTestDerivedInner::StaticStruct();
		EXPECT_EQ(Derived->GetSuperScriptStruct(), FTestInner::StaticStruct());
		// Three inherited members plus Extra make 4. The fatal check also protects the reads of
		// indices 0 and 3 below.
		ASSERT_EQ(Derived->GetProperties().Num(), 4);
		EXPECT_EQ(Derived->GetProperties()[0]->GetName(), FString(TEXT("Count")));
		EXPECT_EQ(Derived->GetProperties()[3]->GetName(), FString(TEXT("Extra")));
		// GetOwnProperties leaves out the inherited members, so of the 4 only Extra remains.
		EXPECT_EQ(Derived->GetOwnProperties().Num(), 1);

		// A class that refers to itself builds.
		EXPECT_EQ(UTestSelfReferencing::StaticClass()->FindPropertyByName(TEXT("Next"))->GetPropertyClass(), UTestSelfReferencing::StaticClass());
	}

	TEST(PropertyDescriptors, TypedAccessRefusesTheWrongType)
	{
		UTestAllKinds* Object = NewObject<UTestAllKinds>();
		const FProperty* I32 = Object->GetClass()->FindPropertyByName(TEXT("I32"));
		EXPECT_TRUE(I32->SetValue_InContainer<int32>(Object, 42));
		EXPECT_EQ(Object->I32, 42);
		int32 Read = 0;
		EXPECT_TRUE(I32->GetValue_InContainer<int32>(Object, Read));
		EXPECT_EQ(Read, 42);
		// I32 holds 4 bytes, so an int64 pointer to it would reach into whatever follows. The
		// mismatch gives null instead.
		EXPECT_EQ(I32->ContainerPtrToValuePtr<int64>(Object), nullptr);
		// There is no conversion from float, although 1.0 would fit an int32. The refused write
		// leaves the earlier 42 in place.
		EXPECT_FALSE(I32->SetValue_InContainer<float>(Object, 1.0f));
		EXPECT_EQ(Object->I32, 42);

		// The container is the UObject base even when it is not the first base of the class.
		UTestInterfaceFirst* First = NewObject<UTestInterfaceFirst>();
		const FProperty* Value = First->GetClass()->FindPropertyByName(TEXT("Value"));
		// The cast adjusts the address to the UObject part of the object, which is where the
		// property's offset is counted from. The 7 is the value a new object has in Value.
		EXPECT_EQ(*Value->ContainerPtrToValuePtr<int32>(static_cast<UObject*>(First)), 7);
	}

	// One attempt to store Value in the named property; bFits tells whether the setter must accept
	// it.
	struct FIntegerRangeCase
	{
		const TCHAR* Property;
		int64 Value;
		bool bFits;
	};

	TEST(PropertyDescriptors, IntegerSettersCheckRange)
	{
		// Most rows sit at a limit or one step past it: I8 takes 127 and refuses 128. Unsigned
		// members refuse negatives rather than wrap, so -1 does not become 255 in U8. A bool takes
		// 1 but not 2, and an enum is held to its underlying type, so 40000 fails for an int16.
		const FIntegerRangeCase Cases[] = {
			{TEXT("I8"), 127, true}, {TEXT("I8"), 128, false}, {TEXT("I8"), -128, true}, {TEXT("I8"), -129, false},
			{TEXT("U8"), 255, true}, {TEXT("U8"), 256, false}, {TEXT("U8"), -1, false},
			{TEXT("U16"), 65535, true}, {TEXT("U16"), 65536, false},
			{TEXT("I32"), 2147483647, true}, {TEXT("I32"), 2147483648LL, false},
			{TEXT("U32"), 4294967295LL, true}, {TEXT("U32"), -5, false}, {TEXT("U64"), -1, false},
			{TEXT("bFlag"), 1, true}, {TEXT("bFlag"), 2, false},
			// ETestColor is a uint8 enum; ETestSigned an int16 one.
			{TEXT("Color"), 200, true}, {TEXT("Color"), 256, false}, {TEXT("Signed"), -300, true}, {TEXT("Signed"), 40000, false},
		};
		UTestAllKinds* Object = NewObject<UTestAllKinds>();
		for (const FIntegerRangeCase& Case : Cases)
		{
			SCOPED_TRACE(*FString::Printf(TEXT("%s = %lld"), Case.Property, static_cast<long long>(Case.Value)));
			const FProperty* Property = Object->GetClass()->FindPropertyByName(FName(Case.Property));
			void* Value = Property->ContainerPtrToValuePtr(static_cast<UObject*>(Object));
			EXPECT_EQ(Property->SetIntegerValue(Value, Case.Value), Case.bFits);
			// Only accepted values are read back. The object is shared by all rows, so after a
			// refusal the member still holds what an earlier row or the constructor left there.
			if (Case.bFits)
			{
				int64 Back = 0;
				ASSERT_TRUE(Property->GetIntegerValue(Value, Back));
				EXPECT_EQ(Back, Case.Value);
			}
		}
	}

	TEST(PropertyDescriptors, IdenticalComparesDeeply)
	{
		UTestAllKinds* A = NewObject<UTestAllKinds>();
		UTestAllKinds* B = NewObject<UTestAllKinds>();
		// Two untouched objects must agree on every property, which sets the baseline for the
		// single changes below.
		for (const FProperty* Property : A->GetClass()->GetProperties())
		{
			EXPECT_TRUE(Property->Identical(Property->ContainerPtrToValuePtr(static_cast<UObject*>(A)),
				Property->ContainerPtrToValuePtr(static_cast<UObject*>(B))))
				<< *Property->GetName();
		}
		// Compares one named property of A and B as they stand at the moment of the call, so it
		// can be repeated after each change.
		const auto Same = [&](const TCHAR* Name) {
			const FProperty* Property = A->GetClass()->FindPropertyByName(FName(Name));
			return Property->Identical(Property->ContainerPtrToValuePtr(static_cast<UObject*>(A)),
				Property->ContainerPtrToValuePtr(static_cast<UObject*>(B)));
		};
		A->Inners.Add(FTestInner{1, TEXT("x"), 0});
		EXPECT_FALSE(Same(TEXT("Inners")));
		B->Inners.Add(FTestInner{1, TEXT("x"), 0});
		// The two arrays were filled separately, so equality here has to come from their elements
		// and not from shared storage.
		EXPECT_TRUE(Same(TEXT("Inners")));
		// Described structs compare member by member, every described member counting (not through
		// an operator== that may leave members out, or that a derived struct inherits).
		B->Inners[0].Cached = 99;
		EXPECT_FALSE(Same(TEXT("Inners")));
		A->DerivedInner.Extra = 2.0f;
		EXPECT_FALSE(Same(TEXT("DerivedInner")));
		A->Scores.Add(TEXT("a"), 1.0f);
		B->Scores.Add(TEXT("a"), 2.0f);
		// Both maps have the key "a", but with 1 and 2 as values; equal keys alone are not enough.
		EXPECT_FALSE(Same(TEXT("Scores")));
		B->Scores[TEXT("a")] = 1.0f;
		EXPECT_TRUE(Same(TEXT("Scores")));
		A->Text = FText::FromString(TEXT("same"));
		B->Text = FText::FromString(TEXT("same"));
		EXPECT_TRUE(Same(TEXT("Text")));
	}

	TEST(PropertyDescriptors, ReplicationConditionsAndRepNotify)
	{
		UClass* Class = UTestReplicated::StaticClass();
		const FProperty* Health = Class->FindPropertyByName(TEXT("Health"));
		const FProperty* Level = Class->FindPropertyByName(TEXT("Level"));
		const FProperty* Score = Class->FindPropertyByName(TEXT("Score"));
		EXPECT_TRUE(Health->HasAllPropertyFlags(CPF_Net | CPF_RepNotify));
		EXPECT_EQ(Health->GetRepNotifyFunc(), FName(TEXT("OnRep_Health")));
		EXPECT_EQ(Health->GetRepCondition(), COND_None);
		EXPECT_EQ(Level->GetRepCondition(), COND_OwnerOnly);
		EXPECT_TRUE(Level->HasAnyPropertyFlags(CPF_SaveGame));
		EXPECT_TRUE(Score->HasAnyPropertyFlags(CPF_Net));
		EXPECT_FALSE(Score->HasRepNotify());
		EXPECT_EQ(Score->GetRepCondition(), COND_SkipOwner);
		// The notify condition is kept apart from the notify function: Score has no function and
		// still reports REPNOTIFY_Always.
		EXPECT_EQ(Score->GetRepNotifyCondition(), REPNOTIFY_Always);

		UTestReplicated* Object = NewObject<UTestReplicated>();
		// Null stands for no previous value, which the Health notify must be able to run without.
		Health->CallRepNotify(Object, nullptr);
		EXPECT_EQ(Object->HealthNotifies, 1);
		const int32 OldLevel = 4;
		// Here the old value is passed by address, and the notify records it, so PreviousLevel
		// becomes 4.
		Level->CallRepNotify(Object, &OldLevel);
		EXPECT_EQ(Object->PreviousLevel, 4);
	}
}
