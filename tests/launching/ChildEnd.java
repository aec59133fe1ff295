// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.List;

/**
 * A Java launching program: starts its arguments as a child through ProcessBuilder and reports
 * how the child ended, as Java sees it. `\\uXXXX` in an argument stands for that character, so
 * that a non-ASCII text reaches Java whatever its locale. Prints the JVM's two encodings, the
 * child's pid, then (once it has ended) its standard output and "exitValue N".
 * Run as `java ChildEnd.java PROGRAM ARGUMENT...`.
 */
public class ChildEnd {
  static String unescaped(String text) {
    StringBuilder result = new StringBuilder();
    for (int i = 0; i < text.length(); ++i) {
      if (text.startsWith("\\u", i) && i + 6 <= text.length()) {
        result.append((char) Integer.parseInt(text.substring(i + 2, i + 6), 16));
        i += 5;
      } else {
        result.append(text.charAt(i));
      }
    }
    return result.toString();
  }

  public static void main(String[] arguments) throws Exception {
    List<String> command = new ArrayList<>();
    for (String argument : arguments) {
      command.add(unescaped(argument));
    }
    System.out.println("encodings sun.jnu.encoding=" + System.getProperty("sun.jnu.encoding")
        + " file.encoding=" + System.getProperty("file.encoding"));
    Process child = new ProcessBuilder(command).start();
    System.out.println("pid " + child.pid());
    System.out.flush();
    ByteArrayOutputStream output = new ByteArrayOutputStream();
    try (InputStream stream = child.getInputStream()) {
      stream.transferTo(output);
    }
    int exitValue = child.waitFor();
    System.out.write(output.toByteArray());
    System.out.println("exitValue " + exitValue);
    System.out.flush();
  }
}
