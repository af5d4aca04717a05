#pragma once
// Container: the doubly linked list of non-null pointers that holds a
// form's child windows, with a current position.
//
// Add puts a new node in front of the head, so walking from the tail with
// Prev visits the values in the order they were added.
#include "core/types.h"

namespace velqara {

class Container {
 public:
  struct Node {
    Node* prev = nullptr;
    Node* next = nullptr;
    void* value = nullptr;
  };
  // Called when a node cannot be allocated (Add then refuses the value).
  using OutOfMemory = void (*)();

  Container();
  virtual ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // 1 (refused) for a null value or when memory runs out; otherwise the
  // value goes in front of the head (the first one also becomes the tail
  // and the current node), and 0.
  virtual u32 Add(void* value);
  // The current node's value, or null.
  virtual void* CurrentValue();
  // CurrentValue(), then Remove of that value.
  virtual void* TakeCurrent();
  // Frees every node.
  virtual void Clear();
  // Removes the first node from the head holding the value (the current
  // node moves on to the next one when it was that node): 0, or 1 when no
  // node holds it.
  virtual u32 Remove(void* value);
  virtual void First();  // current = head
  virtual void Last();   // current = tail
  // current = its next (prev); answers the new current node. Without a
  // current node nothing moves and the answer is null.
  virtual Node* Next();
  virtual Node* Prev();
  virtual Node* GetPosition();
  virtual void SetPosition(Node* node);

  u32 count = 0;
  OutOfMemory outOfMemory;
  Node* head = nullptr;
  Node* tail = nullptr;
  Node* current = nullptr;
};

// The out-of-memory callback every container starts with: prints
// "\aContainer Error: memory allocation failure!" on the standard output.
void ContainerOutOfMemory();

}  // namespace velqara
