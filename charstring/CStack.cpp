#include "charstring/CStack.h"

CStack::CStack() = default;
CStack::~CStack() = default;

int CStack::push(void* data) { return InsertFirst(data); }
void CStack::pop() { DeleteFirst(); }
void* CStack::top() { return GetFirst(); }
unsigned long CStack::size() const { return GetCount(); }
int CStack::isEmpty() const { return IsEmpty(); }
int CStack::deleteAll() { return DeleteAll(); }
