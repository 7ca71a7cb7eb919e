/*
 * Ties a struct value's aligned memory to a shared pointer whose deleter undoes both construction
 * and allocation.
 */
#include "StateTree/StateTreeMemory.h"

#include <new>

std::shared_ptr<uint8> StateTreeMemory::MakeStruct(const UScriptStruct* Struct)
{
	constexpr std::align_val_t Alignment{16};
	uint8* Memory = static_cast<uint8*>(::operator new(size_t(Struct->GetStructureSize()), Alignment));
	Struct->InitializeStruct(Memory);
	return std::shared_ptr<uint8>(Memory, [Struct](uint8* Value) {
		// Struct is captured as a raw pointer, so it must outlive the value.
		Struct->DestroyStruct(Value);
		::operator delete(Value, std::align_val_t{16});
	});
}
