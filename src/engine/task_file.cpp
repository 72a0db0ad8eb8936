/*
 * Converts a TaskFileContent to XML text and back through a tinyxml2 document. render writes the
 * totals under one root and then a Task element for each record; parse walks the root's children
 * by name and hands each Task to readTask. The element names are the contract between both
 * directions, since a name the reading side does not know is skipped without a message. Reading
 * reports no failure: what cannot be read keeps its default value.
 */
#include "engine/task_file.h"

#include <cstring>
#include <tinyxml2.h>

namespace zk::engine::taskfile {

namespace {

using tinyxml2::XMLElement;

// The document owns the new element. Text is escaped on printing and decoded on parsing, so an
// address with & in it comes back unchanged.
void addChild(tinyxml2::XMLDocument& doc, XMLElement* parent, const char* name, const std::string& text) {
  XMLElement* child = doc.NewElement(name);
  child->SetText(text.c_str());
  parent->InsertEndChild(child);
}

// An empty element, or text that does not start with a number, leaves field as it was.
template <typename Int> void readNumber(const XMLElement* element, Int& field) {
  int64_t value = 0;
  if (element->QueryInt64Text(&value) == tinyxml2::XML_SUCCESS) field = static_cast<Int>(value);
}

// GetText gives null for an empty element, and a std::string must not be built from null.
std::string readText(const XMLElement* element) {
  const char* text = element->GetText();
  return text != nullptr ? text : "";
}

TaskRecord readTask(const XMLElement* task) {
  TaskRecord record;
  // The order of the elements does not matter; of a repeated one the last readable value stays.
  for (const XMLElement* e = task->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    const char* name = e->Name();
    if (std::strcmp(name, "StartPos") == 0) readNumber(e, record.startPos);
    else if (std::strcmp(name, "EndPos") == 0) readNumber(e, record.endPos);
    else if (std::strcmp(name, "DownloadedPos") == 0) readNumber(e, record.downloadedPos);
    else if (std::strcmp(name, "RemotePath") == 0) record.remotePath = readText(e);
    else if (std::strcmp(name, "LocalPath") == 0) record.localPath = readText(e);
    else if (std::strcmp(name, "TaskStatus") == 0) readNumber(e, record.taskStatus);
    else if (std::strcmp(name, "TaskId") == 0) readNumber(e, record.taskId);
    // RequestTimes counts the attempts of one run and starts again at 0.
  }
  return record;
}

} // namespace

std::string render(const TaskFileContent& content) {
  tinyxml2::XMLDocument doc;
  XMLElement* root = doc.NewElement("TaskInfo");
  doc.InsertEndChild(root);
  addChild(doc, root, "TasksCount", std::to_string(content.tasksCount));
  addChild(doc, root, "ContentLength", std::to_string(content.contentLength));
  addChild(doc, root, "DownloadTime", std::to_string(content.downloadTime));
  if (!content.validator.empty()) addChild(doc, root, "Validator", content.validator);
  for (const TaskRecord& task : content.tasks) {
    XMLElement* element = doc.NewElement("Task");
    root->InsertEndChild(element);
    addChild(doc, element, "StartPos", std::to_string(task.startPos));
    addChild(doc, element, "EndPos", std::to_string(task.endPos));
    addChild(doc, element, "DownloadedPos", std::to_string(task.downloadedPos));
    addChild(doc, element, "RemotePath", task.remotePath);
    addChild(doc, element, "LocalPath", task.localPath);
    addChild(doc, element, "TaskStatus", std::to_string(task.taskStatus));
    addChild(doc, element, "TaskId", std::to_string(task.taskId));
    addChild(doc, element, "RequestTimes", std::to_string(task.requestTimes));
  }
  tinyxml2::XMLPrinter printer(nullptr, false);
  doc.Print(&printer);
  // CStrSize counts the closing null: 300 characters report 301, and 300 are copied out before the
  // printer and its buffer go.
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

TaskFileContent parse(const std::string& text) {
  TaskFileContent content;
  tinyxml2::XMLDocument doc;
  // Text cut off inside an element fails to parse as a whole, so the caller gets the defaults and
  // no tasks, not the first few.
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return content;
  const XMLElement* root = doc.FirstChildElement();
  if (root == nullptr) return content;
  for (const XMLElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    const char* name = e->Name();
    if (std::strcmp(name, "TasksCount") == 0) readNumber(e, content.tasksCount);
    else if (std::strcmp(name, "ContentLength") == 0) readNumber(e, content.contentLength);
    else if (std::strcmp(name, "DownloadTime") == 0) readNumber(e, content.downloadTime);
    else if (std::strcmp(name, "Validator") == 0) content.validator = readText(e);
    else if (std::strcmp(name, "Task") == 0) content.tasks.push_back(readTask(e));
  }
  return content;
}

} // namespace zk::engine::taskfile
