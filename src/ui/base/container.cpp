/*
 * Keeps the nodes of a doubly linked list of non-null pointers. Add puts each node in front of the
 * head, Remove unlinks a node by its value, and First, Last, Next, Prev and SetPosition move the
 * one current node that CurrentValue and TakeCurrent read. The container frees its nodes but never
 * the values they point to.
 */
#include "ui/base/container.h"

#include <cstdio>
#include <new>

namespace velqara {

void ContainerOutOfMemory() {
  std::fputs("\aContainer Error: memory allocation failure!", stdout);
  std::fflush(stdout);
}

Container::Container() : outOfMemory(&ContainerOutOfMemory) {}

// The qualified call runs the base Clear, which frees the nodes only.
Container::~Container() { Container::Clear(); }

u32 Container::Add(void* value) {
  if (value == nullptr) return 1;
  Node* node = new (std::nothrow) Node;
  if (node == nullptr) {
    if (outOfMemory) outOfMemory();
    return 1;
  }
  node->value = value;
  node->next = head;
  if (head) head->prev = node;
  head = node;
  // The tail is null only when the list was empty. Only then does current move, so later adds
  // leave it where it is.
  if (tail == nullptr) {
    tail = node;
    current = node;
  }
  ++count;
  return 0;
}

void* Container::CurrentValue() { return current ? current->value : nullptr; }

// With no current node the value is null, Remove finds no node because Add refuses null, and the
// answer is null.
void* Container::TakeCurrent() {
  void* value = CurrentValue();
  Remove(value);
  return value;
}

void Container::Clear() {
  for (Node* n = head; n != nullptr;) {
    Node* next = n->next;
    delete n;
    n = next;
  }
  head = tail = current = nullptr;
  count = 0;
}

u32 Container::Remove(void* value) {
  Node* n = head;
  while (n != nullptr && n->value != value) n = n->next;
  if (n == nullptr) return 1;
  // Removing the current tail leaves no current node.
  if (current == n) current = n->next;
  if (n->prev) n->prev->next = n->next;
  else head = n->next;
  if (n->next) n->next->prev = n->prev;
  else tail = n->prev;
  delete n;
  --count;
  return 0;
}

void Container::First() { current = head; }
void Container::Last() { current = tail; }

Container::Node* Container::Next() {
  if (current) current = current->next;
  return current;
}

Container::Node* Container::Prev() {
  if (current) current = current->prev;
  return current;
}

Container::Node* Container::GetPosition() { return current; }
void Container::SetPosition(Node* node) { current = node; }

}  // namespace velqara
