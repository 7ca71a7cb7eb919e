/*
 * Keeps a heap block holding one struct value in step with the descriptor of its type: both are
 * set or both are null. The descriptor's operations construct, copy, compare and destroy the
 * value, and Allocate and Free read size and alignment from it, so a value has to be released with
 * the descriptor it was made with.
 */
#include "Object/UObject/InstancedStruct.h"

#include "Object/Reflection/Property.h"

uint8* FInstancedStruct::Allocate(const UScriptStruct* Struct)
{
	const FPropertyValueOps& Ops = Struct->GetOps();
	const std::size_t Size = Ops.Size > 0 ? static_cast<std::size_t>(Ops.Size) : 1;
	const std::size_t Alignment = Ops.Alignment > 0 ? static_cast<std::size_t>(Ops.Alignment) : alignof(std::max_align_t);
	return static_cast<uint8*>(::operator new(Size, std::align_val_t(Alignment)));
}

// Has to work out the same alignment as Allocate, since aligned delete must match aligned new.
void FInstancedStruct::Free(const UScriptStruct* Struct, uint8* InMemory)
{
	const FPropertyValueOps& Ops = Struct->GetOps();
	const std::size_t Alignment = Ops.Alignment > 0 ? static_cast<std::size_t>(Ops.Alignment) : alignof(std::max_align_t);
	::operator delete(InMemory, std::align_val_t(Alignment));
}

void FInstancedStruct::InitializeAs(const UScriptStruct* InStruct, const uint8* InMemory)
{
	if (InStruct == nullptr)
	{
		Reset();
		return;
	}
	// Built before the old value goes, so that copying a value into itself (or from inside it) is safe.
	uint8* NewMemory = Allocate(InStruct);
	// Gives the copy below a constructed target instead of raw memory.
	InStruct->InitializeStruct(NewMemory);
	if (InMemory != nullptr)
	{
		InStruct->CopyScriptStruct(NewMemory, InMemory);
	}
	Reset();
	ScriptStruct = InStruct;
	Memory = NewMemory;
}

void FInstancedStruct::Reset()
{
	if (Memory != nullptr && ScriptStruct != nullptr)
	{
		ScriptStruct->DestroyStruct(Memory);
		Free(ScriptStruct, Memory);
	}
	ScriptStruct = nullptr;
	Memory = nullptr;
}

bool FInstancedStruct::operator==(const FInstancedStruct& Other) const
{
	if (ScriptStruct != Other.ScriptStruct)
	{
		return false;
	}
	if (!IsValid() || !Other.IsValid())
	{
		return IsValid() == Other.IsValid();
	}
	return ScriptStruct->CompareScriptStruct(Memory, Other.Memory);
}
