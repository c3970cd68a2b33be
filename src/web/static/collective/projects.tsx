/** Choosing a project, or setting up a new one with its people. */
import { useState } from "preact/hooks";

import { type ProjectEntry, createProject, listProjects } from "../api/collective";
import { Button, Form, Select, TextArea, TextField } from "../components/controls";
import { Card } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";

const namesOf = (text: string) =>
  text
    .split(/[\n,]/)
    .map((name) => name.trim())
    .filter(Boolean);

function NewProject({ onCreated }: { onCreated: (file_key: string) => void }) {
  const task = useTask();
  const [name, setName] = useState("");
  const [people, setPeople] = useState("");
  const create = () =>
    task.run("Creating the project", async () => {
      const created = await createProject({ name, participants: namesOf(people) });
      onCreated(created.file_key);
    });
  return (
    <Form onSubmit={create}>
      <TextField label="Project name" required value={name} onChange={setName} />
      <TextArea
        label="Participants"
        hint="One name a line, as each person's graph is named on this computer. Those on other installations join later with a sealed artifact."
        value={people}
        onChange={setPeople}
      />
      <Progress task={task} />
      <div>
        <Button look="primary" disabled={task.busy}>
          Create project
        </Button>
      </div>
    </Form>
  );
}

function Picker(props: {
  projects: ProjectEntry[];
  chosen?: string;
  onPick: (key: string) => void;
}) {
  if (!props.projects.length) return <p class="muted">No project yet.</p>;
  const options = props.projects.map((project) => ({
    id: project.file_key,
    name: `${project.name} (${project.participants.length} participants)`,
  }));
  return (
    <Select
      label="Project"
      options={[{ id: "", name: "Choose a project" }, ...options]}
      value={props.chosen ?? ""}
      onChange={props.onPick}
    />
  );
}

/** The projects on this computer; a new one is chosen once it exists. */
export function Projects(props: { chosen?: string; onPick: (key: string) => void }) {
  return (
    <Card
      title="Projects"
      about="A decision that several people take together, each from their own graph."
    >
      <Load doing="Listing the projects" load={listProjects}>
        {(projects, reload) => (
          <div class="stack">
            <Picker projects={projects} chosen={props.chosen} onPick={props.onPick} />
            <details>
              <summary>New project</summary>
              <NewProject
                onCreated={async (key) => {
                  await reload();
                  props.onPick(key);
                }}
              />
            </details>
          </div>
        )}
      </Load>
    </Card>
  );
}
